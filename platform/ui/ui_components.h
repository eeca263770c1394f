// Registers this module's component types and asset kinds with the content loader.
#pragma once

namespace ink {

class ComponentRegistry;
class Content;

void RegisterUiComponents(ComponentRegistry& registry);
void RegisterUiAssets(Content& content);

}  // namespace ink
