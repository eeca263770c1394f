#include "platform/render/render_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"

namespace ink {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<Camera>();
}

void RegisterRenderAssets(Content& content) {
  content.RegisterRecordKind<Material>();
}

}  // namespace ink
