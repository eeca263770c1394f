#include "platform/nav/nav_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"

namespace ink {

void RegisterNavComponents(ComponentRegistry&) {}

void RegisterNavAssets(Content&) {}

}  // namespace ink
