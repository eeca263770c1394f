// A tree destroyed during a frame, as a press on NEXT destroys the level at the start of one,
// is out of the world for the rest of that frame: what lay on it falls and rays pass through
// it. A node taken out of that tree before the frame ends keeps its body.
#include <memory>

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace ink {
namespace {

// Destroys `tree` at the start of the next frame, before its fixed steps, optionally moves
// `rescued` out of it, and casts a ray down through where the floor lies.
class DestroyAtFrameStart : public SceneModule {
 public:
  explicit DestroyAtFrameStart(Scene& scene) : scene_(scene) {}
  void BeginFrame() override {
    if (tree.IsNull()) return;
    scene_.Destroy(tree);
    tree = {};
    if (Node* node = scene_.Get(rescued)) node->SetParent({});
    rayHit = Physics::Of(scene_).Raycast({3.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}).has_value();
  }

  NodeRef tree, rescued;
  bool rayHit = false;

 private:
  Scene& scene_;
};

class DoomedTreeTest : public PhysicsFixture {
 protected:
  // A ball at rest on a floor that sits under a "Level" node.
  void SetUp() override {
    level = scene_.CreateNode("Level");
    floor = BoxFloor();
    N(floor).SetParent(level);
    ball = Ball({0.0f, 0.5f, 0.0f});
    Steps(60);
    restY = N(ball).Position().y;
    ASSERT_NEAR(restY, 0.25f, 0.02f);
    doom = &scene_.AddModule(std::make_unique<DestroyAtFrameStart>(scene_));
  }

  NodeRef level, floor, ball;
  float restY = 0.0f;
  DestroyAtFrameStart* doom = nullptr;
};

TEST_F(DoomedTreeTest, ItHoldsNothingAndMeetsNoRayInItsLastFrame) {
  doom->tree = level;
  Steps(1);
  EXPECT_FALSE(doom->rayHit);
  EXPECT_LT(N(ball).Position().y, restY - 1e-3f) << "the doomed floor held the ball";
  EXPECT_FALSE(scene_.IsAlive(floor));
  Steps(30);
  EXPECT_LT(N(ball).Position().y, -0.5f);
}

TEST_F(DoomedTreeTest, ANodeMovedOutOfItKeepsItsBody) {
  doom->tree = level;
  doom->rescued = floor;
  Steps(1);
  EXPECT_TRUE(doom->rayHit);
  ASSERT_TRUE(scene_.IsAlive(floor));
  EXPECT_FALSE(scene_.IsAlive(level));
  Steps(30);
  EXPECT_NEAR(N(ball).Position().y, restY, 0.02f);
}

}  // namespace
}  // namespace ink
