// Paint on a knocked-down soldier, on the shipped soldier and a real navmesh: the blobs in the
// level colour appear with the fall and ride the falling bones, the main camera's picture
// kicks, and a restart washes the soldier clean.
#include "game/enemies/enemy_paint_marks.h"

#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "game/camera/camera_kick.h"
#include "platform/render/mesh_renderer.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace ink::test {
namespace {

class EnemyPaintMarksTest : public EnemyFixture {
 protected:
  EnemyPaintMarksTest() {
    NodeRef eye = scene.CreateNode("Main Camera");
    scene.Get(eye)->SetTag("MainCamera");
    scene.Get(eye)->SetPosition({0.0f, 6.6f, -9.0f});
    camera = &scene.AddComponent<Camera>(eye);
    scene.AddComponent<CameraKick>(eye);
  }

  std::vector<const Node*> Marks(const Enemy& soldier) {
    std::vector<const Node*> marks;
    std::vector<MeshRenderer*> renderers;
    soldier.node().GetComponentsInChildren(renderers, true);
    for (MeshRenderer* r : renderers) {
      if (r->node().Name() == "PaintMark") marks.push_back(&r->node());
    }
    return marks;
  }

  Camera* camera = nullptr;
};

TEST_F(EnemyPaintMarksTest, AKnockedDownSoldierWearsTheLevelsPaintUntilARestart) {
  Enemy& soldier = Soldier({0.0f, 0.0f, 0.0f});
  std::vector<const Node*> marks = Marks(soldier);
  ASSERT_EQ(marks.size(), 4u);
  scene.Tick(kFrame);
  for (const Node* m : marks) EXPECT_FALSE(m->ActiveInHierarchy());

  soldier.Die({0.0f, 0.0f, 1.0f});
  scene.Tick(kFrame);
  for (const Node* m : marks) {
    EXPECT_TRUE(m->ActiveInHierarchy());
    EXPECT_EQ(m->GetComponent<MeshRenderer>()->CurrentMaterial(0).color, green.colorMat->color);
  }
  EXPECT_GT(glm::length(camera->drawOffset), 0.0f) << "the hit kicks the picture";
  const Vec3 before = marks[0]->Position();
  Run(0.5f);
  EXPECT_GT(glm::distance(marks[0]->Position(), before), 0.05f) << "the paint falls with the body";
  EXPECT_EQ(camera->drawOffset, Vec3(0.0f));

  soldier.Reset();
  scene.Tick(kFrame);
  for (const Node* m : marks) EXPECT_FALSE(m->ActiveSelf()) << "washed off";
}

}  // namespace
}  // namespace ink::test
