#include "platform/anim/anim_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"

namespace ink {

void RegisterAnimComponents(ComponentRegistry&) {}

void RegisterAnimAssets(Content&) {}

}  // namespace ink
