/*
 * Lets content create Animator components and load Clip assets by name.
 */
#include "platform/anim/anim_components.h"

#include "platform/anim/animator.h"
#include "platform/anim/clip.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"

namespace ink {

void RegisterAnimComponents(ComponentRegistry& registry) {
  registry.Register<Animator>();
}

void RegisterAnimAssets(Content& content) {
  // The loader keeps content by reference, so content must outlive any load through it.
  content.assets().RegisterLoader<Clip>(
      [&content](const std::string& name) { return Clip::Load(content, name); });
}

}  // namespace ink
