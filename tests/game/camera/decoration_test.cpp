// Decoration movers on a real scene: Rotate spins its node about one of its own axes at its
// speed, SimpleOscillator swings its node between two world positions on the fixed-step clock.
#include <gtest/gtest.h>

#include <numbers>

#include "game/camera/rotate.h"
#include "game/camera/simple_oscillator.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

class DecorationTest : public GameFixture {};

// A tilted node, so that "its own axis" differs from the world's.
TEST_F(DecorationTest, RotateTurnsItsNodeAboutItsOwnAxisAtItsSpeed) {
  const Quat tilt = Euler(30.0f, 0.0f, 20.0f);
  struct Case {
    const char* name;
    std::function<void(Rotate&)> set;
    Vec3 axis;
    float degrees;  // after one second
  };
  const Case cases[] = {
      {"defaults: 45 a second about y", [](Rotate&) {}, {0, 1, 0}, 45.0f},
      {"x", [](Rotate& r) { r.rotationAxis = Rotate::axis::x; }, {1, 0, 0}, 45.0f},
      {"z, faster and backwards",
       [](Rotate& r) {
         r.rotationAxis = Rotate::axis::z;
         r._speed = -90.0f;
       },
       {0, 0, 1},
       -90.0f},
      {"not an axis",
       [](Rotate& r) { r.rotationAxis = static_cast<Rotate::axis>(3); },
       {0, 1, 0},
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeRef node = scene.CreateNode("Fan");
    scene.Get(node)->SetRotation(tilt);
    Rotate& rotate = scene.AddComponent<Rotate>(node);
    c.set(rotate);
    Run(1.0f);
    Quat want = tilt * glm::angleAxis(glm::radians(c.degrees), c.axis);
    EXPECT_LT(Angle(scene.Get(node)->Rotation(), want), 0.05f);
    scene.Destroy(node);
  }
  Rotate fresh;
  EXPECT_FLOAT_EQ(fresh._speed, 45.0f);
  EXPECT_EQ(fresh.rotationAxis, Rotate::axis::y);
}

TEST_F(DecorationTest, SimpleOscillatorSwingsOnTheFixedStepClock) {
  NodeRef parent = scene.CreateNode("Parent");
  scene.Get(parent)->SetPosition({10.0f, 0.0f, 0.0f});
  NodeRef node = scene.CreateNode("Buoy", parent);
  auto& bob = scene.AddComponent<SimpleOscillator>(node, [](SimpleOscillator& o) {
    o.startPosition = {0.0f, 1.0f, 5.0f};
    o.endPosition = {0.0f, 3.0f, 5.0f};
    o.speed = std::numbers::pi_v<float> / 2.0f;
  });
  for (auto [time, y] : {std::pair{0.0, 2.0f}, {1.0, 3.0f}, {3.0, 1.0f}}) {
    EXPECT_NEAR(bob.PositionAt(time).y, y, 1e-5f) << time;
  }
  for (float frame : {0.013f, 0.05f, 0.2f}) {
    scene.Tick(frame);
    Vec3 want = bob.PositionAt(scene.time().FixedTime());
    Vec3 got = scene.Get(node)->Position();  // world, whatever the parent
    EXPECT_NEAR(glm::length(got - want), 0.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace ink::test
