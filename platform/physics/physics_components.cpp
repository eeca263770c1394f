#include "platform/physics/physics_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"

namespace ink {

void RegisterPhysicsComponents(ComponentRegistry&) {}

void RegisterPhysicsAssets(Content&) {}

}  // namespace ink
