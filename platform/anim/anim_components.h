// Registers this module's component types and asset kinds with the content loader.
#pragma once

namespace ink {

class ComponentRegistry;
class Content;

void RegisterAnimComponents(ComponentRegistry& registry);
void RegisterAnimAssets(Content& content);

}  // namespace ink
