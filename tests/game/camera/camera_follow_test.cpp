// The follow camera on a real scene: it keeps its start-up distance to the squad along z,
// follows the squad's move of the same frame, and never leaves its own x, y and rotation.
#include "game/camera/camera_follow.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

// Walks its node along +z in Update, the way the squad runs its route.
class Walker : public Component {
  INK_COMPONENT(Walker)
 public:
  float step = 1.0f;

 protected:
  void Update() override { node().SetPosition(node().Position() + Vec3(0.0f, 0.0f, step)); }
};

class CameraFollowTest : public GameFixture {
 protected:
  CameraFollowTest() {
    eye = scene.CreateNode("Main Camera");
    Eye().SetPosition({0.0f, 10.0f, -8.0f});
    Eye().SetRotation(kTilt);
    scene.AddComponent<Camera>(eye);
    follow = &scene.AddComponent<CameraFollow>(eye);
    squad = scene.CreateNode("Squad");
    Squad().SetPosition({2.0f, 0.0f, 0.0f});
  }
  Node& Eye() { return *scene.Get(eye); }
  Node& Squad() { return *scene.Get(squad); }
  void ExpectEye(Vec3 want) {
    Vec3 got = Eye().Position();
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
    EXPECT_LT(Angle(Eye().Rotation(), kTilt), 1e-3f);
  }

  const Quat kTilt = Euler(35.0f, 0.0f, 0.0f);
  NodeRef eye, squad;
  CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, FollowsTheSquadAlongZOnly) {
  follow->Init(squad);
  EXPECT_EQ(scene.Get(follow->cam), Eye().GetComponent<Camera>());
  EXPECT_EQ(follow->target, squad);
  EXPECT_EQ(follow->offset, Vec3(-2.0f, 10.0f, -8.0f));

  Squad().SetPosition({5.0f, 1.0f, 30.0f});
  scene.Tick(kFrame);
  ExpectEye({0.0f, 10.0f, 22.0f});

  // Sideways and up and down: nothing to follow.
  for (Vec3 at : {Vec3(-7.0f, 1.0f, 30.0f), Vec3(5.0f, -3.0f, 30.0f), Vec3(40.0f, 12.0f, 30.0f)}) {
    Squad().SetPosition(at);
    scene.Tick(kFrame);
    ExpectEye({0.0f, 10.0f, 22.0f});
  }
  // Back behind the start, as at a later level: the same distance still.
  Squad().SetPosition({0.0f, 0.0f, -5.0f});
  scene.Tick(kFrame);
  ExpectEye({0.0f, 10.0f, -13.0f});
}

TEST_F(CameraFollowTest, UsesWhereTheSquadRanThisFrame) {
  follow->Init(squad);
  scene.AddComponent<Walker>(squad, [](Walker& w) { w.step = 0.5f; });
  for (int frame = 1; frame <= 3; ++frame) {
    scene.Tick(kFrame);
    EXPECT_FLOAT_EQ(Squad().Position().z, 0.5f * float(frame));
    ExpectEye({0.0f, 10.0f, 0.5f * float(frame) - 8.0f});
  }
}

TEST_F(CameraFollowTest, WithoutASquadTheCameraStaysPut) {
  Run(0.1f);  // before Init
  ExpectEye({0.0f, 10.0f, -8.0f});
  EXPECT_TRUE(follow->cam.IsNull());

  follow->Init(squad);
  Squad().SetPosition({0.0f, 0.0f, 10.0f});
  scene.Tick(kFrame);
  ExpectEye({0.0f, 10.0f, 2.0f});
  scene.Destroy(squad);
  Run(0.1f);
  ExpectEye({0.0f, 10.0f, 2.0f});

  follow->Init(NodeRef{});  // an Init with nothing to follow keeps the old distance
  Run(0.1f);
  ExpectEye({0.0f, 10.0f, 2.0f});
  EXPECT_EQ(follow->offset, Vec3(-2.0f, 10.0f, -8.0f));
}

}  // namespace
}  // namespace ink::test
