// Registers every engine component type and asset kind with the content loader. It sits above
// the modules, as the game's registration does, so no module has to know the others.
#pragma once

namespace ink {

class ComponentRegistry;
class Content;

// The engine's own component types.
void RegisterPlatformComponents(ComponentRegistry& registry);
// The engine's own asset kinds (materials, meshes, clips, brushes, navmeshes, ...).
void RegisterPlatformAssets(Content& content);

}  // namespace ink
