#include "platform/ui/ui_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"

namespace ink {

void RegisterUiComponents(ComponentRegistry&) {}

void RegisterUiAssets(Content&) {}

}  // namespace ink
