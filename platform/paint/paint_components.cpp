#include "platform/paint/paint_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"

namespace ink {

void RegisterPaintComponents(ComponentRegistry&) {}

void RegisterPaintAssets(Content&) {}

}  // namespace ink
