// Registers this module's component types and asset kinds with the content loader.
#pragma once

namespace ink {

class ComponentRegistry;
class Content;

void RegisterNavComponents(ComponentRegistry& registry);
void RegisterNavAssets(Content& content);

}  // namespace ink
