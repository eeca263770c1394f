#include "platform/render/render_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/render/material.h"

namespace ink {

void RegisterRenderComponents(ComponentRegistry&) {}

void RegisterRenderAssets(Content& content) {
  content.RegisterRecordKind<Material>();
}

}  // namespace ink
