// Enemy soldiers on a real navmesh: a 20 x 40 floor baked with Recast, the shipped finish
// placed at its far end and initialised with a hook that counts lost levels. Any warning
// the scene logs (an agent off the navmesh, say) fails the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/enemies/army_container.h"
#include "game/enemies/enemy.h"
#include "game/walls/finish.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/navigation.h"
#include "platform/render/mesh.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {

class EnemyFixture : public GameFixture {
 protected:
  static constexpr float kFinishZ = 15.0f;

  EnemyFixture() : green(MakeColor(ColorState::GREEN, {0.1f, 0.9f, 0.2f, 1.0f}, {}, {})) {
    BakeGround();
    NodeRef finishNode = Spawn("prefabs/finish");
    scene.Get(finishNode)->SetPosition({0.0f, 0.0f, kFinishZ});
    finish = Get<Finish>(finishNode);
    finish->Init([this] { ++losses; }, green);
  }

  void TearDown() override {
    for (const LogLine& line : logged.Lines()) {
      EXPECT_LT(line.level, LogLevel::Warning) << line.tag << ": " << line.text;
    }
  }

  // A shipped soldier standing at `at`, initialised for the level.
  Enemy& Soldier(Vec3 at) {
    NodeRef root = Spawn("prefabs/enemy_soldier");
    scene.Get(root)->SetPosition(at);
    Enemy& soldier = *Get<Enemy>(root);
    soldier.Init({}, green, Scene::RefTo(*finish));
    return soldier;
  }

  Vec3 PointOf(const Enemy& soldier) { return NodeAt(soldier.followingPoint).Position(); }
  float DistanceToPoint(const Enemy& soldier) {
    return glm::distance(soldier.node().Position(), PointOf(soldier));
  }
  std::string_view Playing(const Enemy& soldier) { return scene.Get(soldier.anim)->CurrentState(); }
  Node& Angel(const Enemy& soldier) { return NodeAt(soldier.angelForm); }

  ColorInfo green;
  Finish* finish = nullptr;
  int losses = 0;
  Navigation& navigation = Navigation::Of(scene);
  LogCapture logged{scene.log()};

 private:
  // The floor's top is at y = 0, from z = -12 to 28.
  void BakeGround() {
    static const Mesh box = MakeBoxMesh();
    NavBakeInput input;
    for (const MeshVertex& v : box.vertices) {
      input.vertices.push_back(Vec3{0.0f, -0.25f, 8.0f} + v.position * Vec3{20.0f, 0.5f, 40.0f});
    }
    input.indices = box.indices;
    Result<std::vector<uint8_t>> tile = BakeNavMesh(input);
    ASSERT_TRUE(tile.Ok()) << tile.Error();
    auto data = std::make_shared<NavMeshData>();
    data->tile = tile.Value();
    data->file = "ground.navmesh";
    NodeRef ground = scene.CreateNode("Ground");
    EXPECT_TRUE(scene.AddComponent<NavSurface>(ground).SetData(data));
  }
};

}  // namespace ink::test
