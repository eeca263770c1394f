// Registers this module's component types and asset kinds with the content loader.
#pragma once

#include <string>

namespace ink {

class ComponentRegistry;
class Content;

void RegisterNavComponents(ComponentRegistry& registry);
// The "navmesh" kind, reading from the default folder: <content root>/../navmesh when it
// exists, else the build's own navmesh folder.
void RegisterNavAssets(Content& content);
// Where asset:<level> navmeshes are read from (<dir>/<level>.navmesh); for the app's options
// and for tests. Navmeshes already loaded stay as they are.
void SetNavMeshDir(Content& content, std::string dir);
// The folder RegisterNavAssets reads baked navmeshes from for this content.
std::string DefaultNavMeshDir(const Content& content);
// For the baker: navmesh references load as empty data, so a level whose navmesh is missing
// or stale can still be built in order to bake it.
void RegisterNavMeshPlaceholders(Content& content);

}  // namespace ink
