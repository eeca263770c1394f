/*
 * Sets up a scene and content loader for the tools, finds level files on disk, and turns nodes
 * into name paths for messages. The constructor fills the registry and the loader with types
 * before a caller can load anything.
 */
#include "tools/content_workspace.h"

#include <algorithm>
#include <filesystem>

#include "game/game_components.h"
#include "platform/content/file_access.h"
#include "platform/nav/nav_components.h"
#include "platform/platform_components.h"

namespace ink::tools {
namespace {

SceneOptions QuietScene() {
  SceneOptions options;
  options.logToStderr = false;
  return options;
}

}  // namespace

// Constructing content_ uses registry_ and the scene's log, so the class must keep declaring
// content_ after both.
ContentWorkspace::ContentWorkspace(std::string root)
    : scene_(QuietScene()), content_(std::move(root), registry_, scene_.log()) {
  RegisterPlatformComponents(registry_);
  RegisterGameComponents(registry_);
  RegisterPlatformAssets(content_);
  RegisterNavMeshPlaceholders(content_);
}

std::vector<std::string> ListLevels(const std::string& contentRoot) {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(contentRoot + "/levels", ec)) {
    if (entry.path().extension() == ".json" && entry.is_regular_file(ec)) {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string LevelName(const std::string& level) {
  return "levels/" + level;
}

std::string PathOf(const Scene& scene, NodeRef ref) {
  std::vector<const std::string*> names;
  // Names are gathered leaf first and joined backwards: Wall, Block, Fresh becomes
  // "Fresh/Block/Wall". A ref that finds no node gives an empty path.
  for (const Node* n = scene.Get(ref); n; n = scene.Get(n->Parent())) names.push_back(&n->Name());
  std::string path;
  for (size_t i = names.size(); i-- > 0;) {
    path += *names[i];
    if (i > 0) path += '/';
  }
  return path;
}

std::string NodeOf(const Scene& scene, const Component* c) {
  return c ? QuoteForMessage(PathOf(scene, c->NodeHandle()), 200) : "\"?\"";
}

}  // namespace ink::tools
