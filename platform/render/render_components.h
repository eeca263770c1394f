// Registers this module's component types and asset kinds with the content loader.
#pragma once

namespace ink {

class ComponentRegistry;
class Content;

void RegisterRenderComponents(ComponentRegistry& registry);
void RegisterRenderAssets(Content& content);

}  // namespace ink
