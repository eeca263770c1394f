// Scenes for the game's tests: the real platform and every game component type over a
// scratch content folder that shows the shipped folders (prefabs, characters, effects, ...)
// (and the main scene) through links, so a test loads shipped templates and writes small ones
// of its own.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "game/core/types.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/physics/physics.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"
#include "tests/support/frame.h"
#include "tests/support/shipped_content.h"
#include "tests/support/temp_dir.h"

namespace ink::test {

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() {
    RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    RegisterPlatformAssets(content);
  }

  // A copy of a template ("prefabs/paint_ball") under `parent`; fails the test when it does
  // not load or does not resolve.
  NodeRef Spawn(const std::string& name, NodeRef parent = {}) {
    Result<Asset<Template>> loaded = content.LoadTemplate(name);
    EXPECT_TRUE(loaded.Ok()) << loaded.Error();
    if (!loaded) return {};
    Result<TemplateCopy> copy = loaded.Value()->Instantiate(scene, parent);
    EXPECT_TRUE(copy.Ok()) << copy.Error();
    if (!copy) return {};
    EXPECT_TRUE(copy.Value().unresolved.empty()) << copy.Value().unresolved;
    return copy.Value().root;
  }
  // Writes <scratch>/<name>.json (a name outside the shipped folders) and builds a copy.
  NodeRef SpawnText(const std::string& name, const std::string& json, NodeRef parent = {}) {
    WriteText((std::filesystem::path(dir.Path()) / (name + ".json")).string(), json);
    return Spawn(name, parent);
  }

  template <class T>
  T* Get(NodeRef node, std::string_view path = {}) {
    Node* n = scene.Get(node);
    if (n && !path.empty()) n = scene.Get(n->Find(path));
    return n ? n->GetComponent<T>() : nullptr;
  }
  Node& NodeAt(NodeRef root, std::string_view path = {}) {
    Node* n = scene.Get(root);
    if (n && !path.empty()) n = scene.Get(n->Find(path));
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }

  // Whether a ray straight down from 3 units above `at` first meets `root` or a node under it.
  bool RayFromAboveMeets(Vec3 at, NodeRef root) {
    auto hit = Physics::Of(scene).Raycast(at + Vec3(0.0f, 3.0f, 0.0f), {0.0f, -1.0f, 0.0f});
    for (NodeRef n = hit ? hit->node : NodeRef{}; scene.Get(n); n = scene.Get(n)->Parent()) {
      if (n == root) return true;
    }
    return false;
  }

  // Whole frames of kFrame for about `seconds`.
  void Run(float seconds) {
    for (long i = std::lround(seconds / kFrame); i > 0; --i) scene.Tick(kFrame);
  }

  // A palette entry with its own colour materials, as the level hands one down.
  static ColorInfo MakeColor(ColorState state, Rgba main, Rgba emission, Rgba dissolve) {
    auto material = std::make_shared<Material>();
    material->color = main;
    material->emissionColor = emission;
    ColorInfo info;
    info.colorMat = material;
    info.color = state;
    info.dissolveColor = dissolve;
    info.groundMaterial = material;
    return info;
  }

  static std::string CopyShipped(const TempDir& dir) { return CopyShippedContent(dir.Path()); }

  TempDir dir;
  Log log{false};
  ComponentRegistry registry;
  Content content{CopyShipped(dir), registry, log};
  Scene scene{[] {
    SceneOptions options;
    options.logToStderr = false;
    return options;
  }()};
};

}  // namespace ink::test
