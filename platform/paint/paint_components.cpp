#include "platform/paint/paint_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/paint/brush.h"
#include "platform/paint/floor_canvas.h"

namespace ink {

void RegisterPaintComponents(ComponentRegistry& registry) {
  registry.Register<FloorCanvas>();
}

void RegisterPaintAssets(Content& content) {
  content.RegisterRecordKind<Brush>();
}

}  // namespace ink
