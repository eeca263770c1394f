// Registers this module's component types and asset kinds with the content loader.
#pragma once

namespace ink {

class ComponentRegistry;
class Content;

void RegisterPhysicsComponents(ComponentRegistry& registry);
void RegisterPhysicsAssets(Content& content);

}  // namespace ink
