// Baking level files the way the build does: the level is built into a headless scene, its
// static colliders become the bake's geometry, and the file that comes out loads back as a
// navmesh for that level only.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/nav/nav_components.h"
#include "platform/platform_components.h"
#include "platform/services/log.h"
#include "tests/platform/nav/nav_fixture.h"
#include "tests/support/temp_dir.h"

namespace ink::test {
namespace {

// A mirrored 20 x 20 floor plane, a wall across it, a soldier standing in the wall's gap
// with a collider of its own, and a loose crate: only the floor and the wall are geometry.
constexpr const char* kWalledLevel = R"({
  "name": "Level",
  "components": [{"type": "NavSurface", "data": "asset:walled"}],
  "children": [
    {"name": "Floor", "scale": [-2, 1, 2],
     "components": [{"type": "MeshCollider", "mesh": "asset:plane"}]},
    {"name": "Wall", "position": [0, 1, 0],
     "components": [{"type": "BoxCollider", "size": [12, 2, 0.5]}]},
    {"name": "Soldier", "position": [8, 0, 0],
     "components": [{"type": "NavAgent"}, {"type": "BoxCollider", "size": [1, 2, 1]}],
     "children": [{"name": "Shield", "components": [{"type": "BoxCollider", "size": [3, 2, 3]}]}]},
    {"name": "Crate", "position": [-8, 0.5, -5],
     "components": [{"type": "RigidBody"}, {"type": "BoxCollider", "size": [3, 3, 3]}]},
    {"name": "Hidden", "active": false, "position": [-8, 1, 5],
     "components": [{"type": "BoxCollider", "size": [3, 2, 3]}]}
  ]
})";

// Plays the build's part: levels are written under a temporary content folder and baked through a
// Content of their own. The scene inherited from NavFixture is left free for loading the result as
// the game would.
class NavLevelBakeTest : public NavFixture {
 protected:
  NavLevelBakeTest() {
    RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    RegisterPlatformAssets(content);
    // The level names asset:walled, the very navmesh its bake is meant to produce, so no file
    // exists yet when the level is built.
    RegisterNavMeshPlaceholders(content);
    std::filesystem::create_directories(dir / "content/levels");
  }

  // The tests look for this exact path in error messages, so it has to be built from the same
  // folder that content is given.
  std::string LevelFile(const std::string& name) const {
    return dir / ("content/levels/" + name + ".json");
  }

  Result<std::string> Bake(const std::string& name, const std::string& text) {
    WriteText(LevelFile(name), text);
    // Each bake gets a fresh scene, so colliders from one level cannot end up in the geometry of
    // another.
    Scene bakeScene(QuietScene());
    return BakeLevelNavMesh(content, bakeScene, name);
  }

  TempDir dir;
  Log log{false};
  ComponentRegistry registry;
  // Built from dir, registry and log, so it must be declared after them; it is then also destroyed
  // before them.
  Content content{dir / "content", registry, log};
};

TEST_F(NavLevelBakeTest, StaticCollidersOfTheLevelBecomeItsNavmesh) {
  Result<std::string> file = Bake("walled", kWalledLevel);
  ASSERT_TRUE(file.Ok()) << file.Error();
  std::filesystem::create_directories(dir / "navmesh");
  // The level file must stay as it was baked: the navmesh carries a checksum of its text and is
  // refused as stale if that changes.
  WriteText(dir / "navmesh/walled.navmesh", file.Value());

  Log gameLog{false};
  // A second Content, set up without the placeholders and pointed at the navmesh folder, so that
  // asset:walled is read from the baked file.
  Content game{dir / "content", registry, gameLog};
  RegisterPlatformAssets(game);
  SetNavMeshDir(game, dir / "navmesh");
  Result<Asset<Template>> level = game.LoadTemplate("levels/walled");
  ASSERT_TRUE(level.Ok()) << level.Error();
  Result<TemplateCopy> copy = level.Value()->Instantiate(scene, {});
  ASSERT_TRUE(copy.Ok()) << copy.Error();
  NodeRef root = copy.Value().root;
  ASSERT_TRUE(scene.Get(root)->GetComponent<NavSurface>()->IsLoaded());

  // A narrow reach, so that each lookup answers for its own spot and not for floor nearby.
  const Vec3 probe{0.05f, 0.5f, 0.05f};
  // The floor's scale of -2 on x mirrors its triangles and reverses their winding, so finding any
  // floor here shows that the bake still takes it as facing up. The soldier's shield spans x from
  // 6.5 to 9.5 around this spot and would have blocked it if it had been baked.
  EXPECT_TRUE(navigation.NearestPoint({8.0f, 0.0f, 0.0f}, probe)) << "the soldier's own spot";
  EXPECT_TRUE(navigation.NearestPoint({-8.0f, 0.0f, -5.0f}, probe)) << "under the loose crate";
  EXPECT_TRUE(navigation.NearestPoint({-8.0f, 0.0f, 5.0f}, probe)) << "under the hidden box";
  // The wall's face is at z = 0.25, so this point is clear of the wall but within an agent's
  // radius of it.
  EXPECT_FALSE(navigation.NearestPoint({0.0f, 0.0f, 0.3f}, probe)) << "beside the wall";
  std::vector<Vec3> path = navigation.FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f});
  ASSERT_GE(path.size(), 3u);
  EXPECT_LT(glm::distance(path.back(), Vec3{0.0f, 0.0f, 5.0f}), 0.2f);
}

// None of these levels has a NavSurface, yet the first two get as far as the geometry check: the
// bake does not depend on one. The 12 triangles in the first message are the single box
// collider's.
TEST_F(NavLevelBakeTest, LevelsThatCannotBeBakedAreRefusedNamingTheFile) {
  struct Case {
    const char* level;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"walls_only",
       R"({"name": "Level", "children": [{"name": "Wall", "components": [
           {"type": "BoxCollider", "size": [12, 2, 0.5]}]}]})",
       ": no walkable floor: none of the 12 triangles"},
      {"empty", R"({"name": "Level"})", ": no walkable floor: there is no static geometry"},
      {"broken", R"({"name": "Level", )", ""},
      {"unknown_component", R"({"name": "Level", "components": [{"type": "Nope"}]})", "Nope"},
  };
  for (const Case& c : cases) {
    Result<std::string> file = Bake(c.level, c.text);
    ASSERT_FALSE(file.Ok()) << c.level;
    EXPECT_NE(file.Error().find(LevelFile(c.level)), std::string::npos) << file.Error();
    EXPECT_NE(file.Error().find(c.message), std::string::npos) << file.Error();
  }
  Scene bakeScene(QuietScene());
  // Called directly because the Bake helper would first write the file that has to be absent.
  Result<std::string> missing = BakeLevelNavMesh(content, bakeScene, "missing");
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.Error().find(LevelFile("missing")), std::string::npos) << missing.Error();
}

}  // namespace
}  // namespace ink::test
