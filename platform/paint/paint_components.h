// Registers this module's component types and asset kinds with the content loader.
#pragma once

namespace ink {

class ComponentRegistry;
class Content;

void RegisterPaintComponents(ComponentRegistry& registry);
void RegisterPaintAssets(Content& content);

}  // namespace ink
