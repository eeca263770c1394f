// The camera's kick on a real scene: the drawn picture swings and settles, while the camera's
// node, and with it every screen point and pointer ray the aim is made of, stays put.
#include "game/camera/camera_kick.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <glm/geometric.hpp>

#include "game/camera/camera_follow.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

// Kicks a camera once and compares, frame by frame, what is drawn with what the aim reads. The
// fixture puts Camera, CameraFollow and CameraKick on one node, so the kick runs beside the
// component that positions that node. A ray, a screen point and the node's position are recorded
// before the kick and must stay exactly equal while drawOffset, and through it DrawViewMatrix,
// swings and returns to zero.
constexpr int kWidth = 540, kHeight = 960;

class CameraKickTest : public GameFixture {
 protected:
  CameraKickTest() {
    eye = scene.CreateNode("Main Camera");
    scene.Get(eye)->SetTag("MainCamera");
    scene.Get(eye)->SetPosition({0.0f, 6.6f, -9.0f});
    scene.Get(eye)->SetRotation(Euler(35.0f, 0.0f, 0.0f));
    camera = &scene.AddComponent<Camera>(eye);
    follow = &scene.AddComponent<CameraFollow>(eye);
    kick = &scene.AddComponent<CameraKick>(eye, [](CameraKick& k) {
      k.strength = 0.2f;
      k.duration = 0.25f;
      k.frequency = 10.0f;
    });
    squad = scene.CreateNode("Squad");
    // Init takes the follow distance from where the camera stands, so the node is placed first;
    // the squad then stays still, so following gives no reason to move.
    follow->Init(squad);
  }

  NodeRef eye, squad;
  Camera* camera = nullptr;
  CameraFollow* follow = nullptr;
  CameraKick* kick = nullptr;
};

TEST_F(CameraKickTest, TheDrawnViewSwingsAndSettlesWhileTheAimReadsTheSteadyCamera) {
  ASSERT_EQ(CameraKick::OfMainCamera(scene), kick);
  const Vec2 pointer{200.0f, 700.0f};
  const Vec3 target{1.0f, -3.4f, 12.0f};
  const Vec3 ray = camera->ScreenToWorldPoint(pointer, 10.0f, kWidth, kHeight);
  const Vec3 onScreen = camera->WorldToScreenPoint(target, kWidth, kHeight);
  const Vec3 place = scene.Get(eye)->Position();

  kick->Kick({0.3f, -0.2f, 1.0f});
  float largest = 0.0f;
  bool swungBack = false;
  // The loop has to outlast the 0.25 s duration, or the settled checks after it would read a swing
  // still running.
  for (int frame = 0; frame < 20; ++frame) {
    scene.Tick(kFrame);
    SCOPED_TRACE(frame);
    EXPECT_EQ(camera->ScreenToWorldPoint(pointer, 10.0f, kWidth, kHeight), ray);
    EXPECT_EQ(camera->WorldToScreenPoint(target, kWidth, kHeight), onScreen);
    EXPECT_EQ(scene.Get(eye)->Position(), place) << "the follow step never sees the kick";
    largest = std::max(largest, glm::length(camera->drawOffset));
    swungBack = swungBack || glm::dot(camera->drawOffset, Vec3(0.3f, -0.2f, 1.0f)) < 0.0f;
    // At a zero crossing or after settling both matrices agree, so they must differ only for a
    // nonzero offset.
    if (glm::length(camera->drawOffset) > 0.0f) {
      EXPECT_NE(camera->DrawViewMatrix(), camera->ViewMatrix());
    }
  }
  EXPECT_GT(largest, 0.1f);
  EXPECT_LE(largest, 0.2f + 1e-5f);
  EXPECT_TRUE(swungBack) << "a swing, not a one-way push";
  EXPECT_EQ(camera->drawOffset, Vec3(0.0f)) << "settled after its duration";
  EXPECT_EQ(camera->DrawViewMatrix(), camera->ViewMatrix());
}

}  // namespace
}  // namespace ink::test
