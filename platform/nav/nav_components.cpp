// The navigation module's component types, and the "navmesh" asset kind: asset:<level> reads
// the file baked from content/levels/<level>.json and takes it only if it still matches that
// level file byte for byte.
#include "platform/nav/nav_components.h"

#include <filesystem>

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/file_access.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_surface.h"
#include "platform/services/log.h"

namespace ink {
namespace {

constexpr std::string_view kNavMeshExtension = ".navmesh";

}  // namespace

// A developer build reads what the build just baked; an installed game keeps the baked files
// beside its content folder (share/inkcover/navmesh next to share/inkcover/content).
std::string DefaultNavMeshDir(const Content& content) {
  std::error_code ignored;
  std::filesystem::path beside = std::filesystem::path(content.Root()) / ".." / "navmesh";
  if (std::filesystem::is_directory(beside, ignored)) return beside.lexically_normal().string();
#ifdef INK_NAVMESH_BUILD_DIR
  return INK_NAVMESH_BUILD_DIR;
#else
  return beside.lexically_normal().string();
#endif
}

namespace {

Result<Asset<NavMeshData>> LoadNavMesh(Content& content, const std::string& dir,
                                       const std::string& name) {
  Result<std::string> path = ContentPath(dir, name, kNavMeshExtension);
  if (!path) return Failure{path.Error()};
  Result<std::string> bytes =
      ReadContentFile(path.Value(), kNavMeshFileHeaderSize + kMaxNavMeshTileBytes);
  if (!bytes) return Failure{bytes.Error() + "; bake it (cmake --build)"};
  Result<std::string> level = content.ReadText("levels/" + name, ".json");
  if (!level) {
    return Failure{path.Value() + ": no level file to check it against (" + level.Error() + ")"};
  }
  Result<NavMeshData> data = DecodeNavMeshFile(bytes.Value(), Fnv1a64(level.Value()), path.Value());
  if (!data) return Failure{data.Error()};
  return std::make_shared<const NavMeshData>(std::move(data.Value()));
}

}  // namespace

void RegisterNavComponents(ComponentRegistry& registry) {
  registry.Register<NavSurface>();
  registry.Register<NavAgent>();
}

void RegisterNavAssets(Content& content) {
  SetNavMeshDir(content, DefaultNavMeshDir(content));
}

void SetNavMeshDir(Content& content, std::string dir) {
  content.assets().RegisterLoader<NavMeshData>(
      [&content, dir = std::move(dir)](const std::string& name) {
        Result<Asset<NavMeshData>> loaded = LoadNavMesh(content, dir, name);
        if (!loaded) content.log().Error("nav", loaded.Error());
        return loaded;
      });
}

void RegisterNavMeshPlaceholders(Content& content) {
  content.assets().RegisterLoader<NavMeshData>(
      [](const std::string&) -> Result<Asset<NavMeshData>> {
        return std::make_shared<const NavMeshData>();
      });
}

}  // namespace ink
