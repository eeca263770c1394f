/*
 * Fans component and asset registration out to the physics, navigation, animation, render, paint,
 * UI and audio modules. Both functions call the same seven modules in the same order, so a module
 * added here with components and assets needs a line in each.
 */
#include "platform/platform_components.h"

#include "platform/anim/anim_components.h"
#include "platform/audio/audio_components.h"
#include "platform/nav/nav_components.h"
#include "platform/paint/paint_components.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"

namespace ink {

void RegisterPlatformComponents(ComponentRegistry& registry) {
  RegisterPhysicsComponents(registry);
  RegisterNavComponents(registry);
  RegisterAnimComponents(registry);
  RegisterRenderComponents(registry);
  RegisterPaintComponents(registry);
  RegisterUiComponents(registry);
  RegisterAudioComponents(registry);
}

void RegisterPlatformAssets(Content& content) {
  RegisterPhysicsAssets(content);
  RegisterNavAssets(content);
  RegisterAnimAssets(content);
  RegisterRenderAssets(content);
  RegisterPaintAssets(content);
  RegisterUiAssets(content);
  RegisterAudioAssets(content);
}

}  // namespace ink
