// Tweens on a real headless scene, stepped frame by frame at 60 fps: curves, clocks, kill,
// node lifetime and callbacks that start or kill tweens while the scene advances them.
#include "platform/tween/tweens.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "tests/support/frame.h"
#include "tests/support/quiet.h"

namespace ink {

using test::Quiet;

namespace {

using test::kFrame;

// GCC 12 warns on designated initializers that leave fields out, so options are built here.
TweenOptions Eased(Ease ease, std::function<void()> onComplete = {}) {
  TweenOptions options;
  options.ease = ease;
  options.onComplete = std::move(onComplete);
  return options;
}
TweenOptions Then(std::function<void()> onComplete) {
  return Eased(Ease::OutQuad, onComplete);
}
TweenOptions Unscaled(TweenOptions options) {
  options.unscaled = true;
  return options;
}
TweenOptions Delayed(float delay, TweenOptions options) {
  options.delay = delay;
  return options;
}

class TweensTest : public ::testing::Test {
 protected:
  Tweens& tweens() { return Tweens::Of(scene_); }
  Node& N(NodeRef ref) { return *scene_.Get(ref); }
  NodeRef NodeAt(Vec3 position, NodeRef parent = {}) {
    NodeRef ref = scene_.CreateNode("n", parent);
    N(ref).SetLocalPosition(position);
    return ref;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene_.Tick(kFrame);
  }

  Scene scene_{Quiet()};
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(EaseTest, CurvesMatchTheirFormulas) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},         {Ease::Linear, 0.5f, 0.5f},
      {Ease::OutQuad, 0.25f, 0.4375f},      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutCirc, 0.25f, 0.6614378f},   {Ease::OutCirc, 0.5f, 0.8660254f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ease " << int(c.ease) << " t " << c.t);
    EXPECT_NEAR(ApplyEase(c.ease, c.t), c.expected, 1e-6f);
  }
  for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutCirc}) {
    SCOPED_TRACE(testing::Message() << "ease " << int(ease));
    EXPECT_EQ(ApplyEase(ease, 0.0f), 0.0f);
    EXPECT_EQ(ApplyEase(ease, 1.0f), 1.0f);
    EXPECT_EQ(ApplyEase(ease, -0.5f), 0.0f);
    EXPECT_EQ(ApplyEase(ease, 1.5f), 1.0f);
    EXPECT_EQ(ApplyEase(ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
  }
}

TEST_F(TweensTest, EasedMoveStartsOnStartFollowsTheCurveAndEndsExactlyOnTarget) {
  struct Case {
    Ease ease;
    float mid;  // eased progress at half time
  };
  const Case cases[] = {{Ease::Linear, 0.5f},
                        {Ease::OutQuad, 0.75f},
                        {Ease::InOutSine, 0.5f},
                        {Ease::OutCirc, 0.8660254f}};
  const Vec3 from{0.1f, -2.7f, 3.3f}, to{7.9f, 1.3f, -0.7f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ease " << int(c.ease));
    NodeRef node = NodeAt(from);
    int completions = 0;
    TweenHandle h = tweens().Move(node, to, 1.0f, Eased(c.ease, [&] { ++completions; }));
    EXPECT_EQ(N(node).Position(), from);
    Frames(30);
    ExpectNear(N(node).Position(), from + (to - from) * c.mid, 1e-3f);
    EXPECT_TRUE(tweens().IsActive(h));
    Frames(30);
    EXPECT_EQ(N(node).Position(), to);
    EXPECT_FALSE(tweens().IsActive(h));
    EXPECT_EQ(completions, 1);
    Frames(5);
    EXPECT_EQ(completions, 1);
  }
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweensTest, ScaledTweensFollowTheTimeScaleAndUnscaledOnesRealTime) {
  struct Case {
    float timeScale;
    int scaledEndFrame;  // -1: not within the run
    float scaledXAtOneSecond;
  };
  const Case cases[] = {{1.0f, 60, 10.0f}, {0.5f, 120, 5.0f}, {0.0f, -1, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale);
    scene_.time().SetTimeScale(c.timeScale);
    NodeRef scaled = NodeAt({0, 0, 0}), unscaled = NodeAt({0, 0, 0});
    int frame = 0, scaledEnd = -1, unscaledEnd = -1;
    tweens().Move(scaled, {10, 0, 0}, 1.0f, Eased(Ease::Linear, [&] { scaledEnd = frame; }));
    tweens().Move(unscaled, {10, 0, 0}, 1.0f,
                  Unscaled(Eased(Ease::Linear, [&] { unscaledEnd = frame; })));
    for (frame = 1; frame <= 200; ++frame) {
      scene_.Tick(kFrame);
      if (frame == 60) {
        EXPECT_NEAR(N(scaled).Position().x, c.scaledXAtOneSecond, 1e-3f);
      }
    }
    EXPECT_EQ(unscaledEnd, 60);
    EXPECT_EQ(scaledEnd, c.scaledEndFrame);
    tweens().KillAll(scaled);
  }
}

TEST_F(TweensTest, DelayedCallFiresOnceOnItsFrameThenItsCompletion) {
  scene_.time().SetTimeScale(0.0f);  // an unscaled call ignores a paused game
  std::vector<std::string> events;
  int frame = 0;
  TweenHandle h = tweens().DelayedCall(
      0.5f, [&] { events.push_back("call@" + std::to_string(frame)); },
      Unscaled(Then([&] { events.push_back("done@" + std::to_string(frame)); })));
  for (frame = 1; frame <= 120; ++frame) scene_.Tick(kFrame);
  EXPECT_EQ(events, (std::vector<std::string>{"call@30", "done@30"}));
  EXPECT_FALSE(tweens().IsActive(h));
}

TEST_F(TweensTest, DelayedTweenCapturesItsStartWhenTheDelayEnds) {
  NodeRef node = NodeAt({0, 0, 0});
  tweens().Move(node, {10, 0, 0}, 0.5f, Delayed(0.5f, Eased(Ease::Linear)));
  Frames(10);
  N(node).SetPosition({4, 0, 0});  // moved by someone else while the tween waits
  Frames(19);
  EXPECT_EQ(N(node).Position().x, 4.0f);
  Frames(16);  // 0.25 s into the move
  EXPECT_NEAR(N(node).Position().x, 7.0f, 1e-3f);
  Frames(15);
  EXPECT_EQ(N(node).Position().x, 10.0f);
}

TEST_F(TweensTest, ZeroOrInvalidDurationEndsAtTheFirstAdvance) {
  for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(testing::Message() << "duration " << duration);
    NodeRef node = NodeAt({1, 1, 1});
    int completions = 0;
    tweens().Scale(node, {2, 3, 4}, duration, Then([&] { ++completions; }));
    Frames(1);
    EXPECT_EQ(N(node).LocalScale(), Vec3(2, 3, 4));
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweensTest, KillStopsWhereItIsWithoutCompletion) {
  NodeRef node = NodeAt({0, 0, 0});
  bool completed = false;
  TweenHandle h =
      tweens().Move(node, {10, 0, 0}, 1.0f, Eased(Ease::Linear, [&] { completed = true; }));
  Frames(30);
  tweens().Kill(h);
  const Vec3 stopped = N(node).Position();
  EXPECT_NEAR(stopped.x, 5.0f, 1e-3f);
  Frames(60);
  EXPECT_EQ(N(node).Position(), stopped);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tweens().IsActive(h));
  EXPECT_EQ(tweens().ActiveCount(), 0u);

  // A second kill, a null handle and a stale handle whose slot now holds another tween.
  TweenHandle next = tweens().Move(node, {0, 0, 0}, 1.0f);
  EXPECT_EQ(next.index, h.index);
  EXPECT_NE(next.generation, h.generation);
  tweens().Kill(h);
  tweens().Kill({});
  tweens().Kill({.index = 999, .generation = 1});
  EXPECT_TRUE(tweens().IsActive(next));
  EXPECT_FALSE(tweens().IsActive({}));
}

TEST_F(TweensTest, KillAllStopsOnlyThatNodesTweens) {
  NodeRef a = NodeAt({0, 0, 0}), b = NodeAt({0, 0, 0});
  tweens().Move(a, {1, 0, 0}, 1.0f);
  tweens().Scale(a, {2, 2, 2}, 1.0f);
  TweenHandle onB = tweens().Move(b, {1, 0, 0}, 1.0f);
  TweenHandle call = tweens().DelayedCall(1.0f, [] {});
  tweens().KillAll({});  // must not take the node-less delayed call with it
  EXPECT_EQ(tweens().ActiveCount(), 4u);
  tweens().KillAll(a);
  EXPECT_EQ(tweens().ActiveCount(), 2u);
  EXPECT_TRUE(tweens().IsActive(onB));
  EXPECT_TRUE(tweens().IsActive(call));
  Frames(10);
  EXPECT_EQ(N(a).Position(), Vec3(0, 0, 0));
  EXPECT_EQ(N(a).LocalScale(), Vec3(1, 1, 1));
}

TEST_F(TweensTest, RotationTakesTheShortWayRound) {
  NodeRef node = scene_.CreateNode("n");
  N(node).SetRotation(Euler(0, 10, 0));
  const Quat target = Euler(0, 350, 0);
  tweens().Rotate(node, target, 1.0f, Eased(Ease::Linear));
  float largestTurn = 0.0f;
  for (int frame = 1; frame <= 60; ++frame) {
    scene_.Tick(kFrame);
    largestTurn = std::max(largestTurn, Angle(N(node).Rotation(), kQuatIdentity));
    if (frame == 30) {
      EXPECT_LT(Angle(N(node).Rotation(), kQuatIdentity), 0.1f);
    }
  }
  EXPECT_LT(largestTurn, 10.01f);  // through 0, never near 180
  EXPECT_LT(Angle(N(node).Rotation(), target), 1e-3f);
}

TEST_F(TweensTest, EachKindWorksInItsOwnSpace) {
  NodeRef parent = NodeAt({5, 5, 5});
  N(parent).SetRotation(Euler(0, 90, 0));
  N(parent).SetLocalScale({2, 2, 2});
  NodeRef mover = NodeAt({1, 2, 3}, parent), lifter = NodeAt({1, 2, 3}, parent);

  tweens().Move(mover, {0.5f, 2.0f, -3.0f}, 1.0f);
  tweens().Scale(mover, {2.0f, 0.5f, 3.0f}, 1.0f);
  tweens().MoveLocalY(lifter, 7.3f, 1.0f);
  for (int frame = 1; frame <= 60; ++frame) {
    if (frame == 20) N(lifter).SetLocalPosition({9.0f, N(lifter).LocalPosition().y, 3.0f});
    scene_.Tick(kFrame);
    const Vec3 p = N(lifter).LocalPosition();
    EXPECT_EQ(p.x, frame < 20 ? 1.0f : 9.0f);
    EXPECT_EQ(p.z, 3.0f);
  }
  EXPECT_EQ(N(lifter).LocalPosition(), Vec3(9.0f, 7.3f, 3.0f));
  ExpectNear(N(mover).Position(), {0.5f, 2.0f, -3.0f}, 1e-4f);
  EXPECT_EQ(N(mover).LocalScale(), Vec3(2.0f, 0.5f, 3.0f));
}

TEST_F(TweensTest, DestroyedNodeStopsItsTweensSilently) {
  NodeRef node = NodeAt({0, 0, 0});
  int completions = 0;
  TweenHandle move = tweens().Move(node, {10, 0, 0}, 1.0f, Then([&] { ++completions; }));
  tweens().Rotate(node, Euler(0, 90, 0), 0.0f, Then([&] { ++completions; }));
  Frames(10);
  const int rotationsDone = completions;
  scene_.Destroy(node);
  NodeRef successor = NodeAt({0, 0, 0});  // may well take the dead node's slot
  Frames(60);
  EXPECT_EQ(completions, rotationsDone);
  EXPECT_FALSE(tweens().IsActive(move));
  EXPECT_EQ(tweens().ActiveCount(), 0u);
  EXPECT_EQ(N(successor).Position(), Vec3(0, 0, 0));

  // Starting on a node that is already gone starts nothing.
  EXPECT_TRUE(tweens().Move(node, {1, 0, 0}, 1.0f).IsNull());
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweensTest, NodeDestroyedDuringTheFrameStopsAtTheNextAdvance) {
  NodeRef node = NodeAt({0, 0, 0});
  bool completed = false;
  tweens().Move(node, {10, 0, 0}, 0.5f, Then([&] { completed = true; }));
  tweens().DelayedCall(0.25f, [&] { scene_.Destroy(node); });
  Frames(60);
  EXPECT_FALSE(scene_.IsAlive(node));
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweensTest, CompletionStartsTheNextTweenWhichWaitsForTheNextPass) {
  NodeRef a = NodeAt({0, 0, 0}), b = NodeAt({0, 0, 0});
  int frame = 0, chainEnd = -1;
  tweens().Move(a, {1, 0, 0}, 0.5f, Then([&] {
                  tweens().Move(b, {0, 1, 0}, 0.5f, Then([&] { chainEnd = frame; }));
                }));
  for (frame = 1; frame <= 30; ++frame) scene_.Tick(kFrame);
  EXPECT_EQ(N(a).Position(), Vec3(1, 0, 0));
  EXPECT_EQ(N(b).Position(), Vec3(0, 0, 0));  // started, not yet advanced
  for (; frame <= 90; ++frame) scene_.Tick(kFrame);
  EXPECT_EQ(N(b).Position(), Vec3(0, 1, 0));
  EXPECT_EQ(chainEnd, 60);
}

TEST_F(TweensTest, CompletionMayKillItselfAndOthersAndStartManyTweens) {
  NodeRef first = NodeAt({0, 0, 0}), second = NodeAt({0, 0, 0}), fresh = NodeAt({0, 0, 0});
  bool secondCompleted = false;
  TweenHandle self, other, reused;
  std::vector<NodeRef> crowd;
  for (int i = 0; i < 200; ++i) crowd.push_back(NodeAt({0, 0, 0}));

  self = tweens().Move(first, {1, 0, 0}, 0.5f, Then([&] {
                         tweens().Kill(self);
                         tweens().Kill(other);  // later in the list, not yet advanced
                         reused = tweens().Move(fresh, {0, 0, 9}, 1.0f);
                         // Enough to grow the list while it is being walked.
                         for (NodeRef n : crowd) tweens().Scale(n, {2, 2, 2}, 1.0f);
                       }));
  other = tweens().Move(second, {1, 0, 0}, 0.5f, Then([&] { secondCompleted = true; }));
  Frames(30);
  EXPECT_FALSE(secondCompleted);
  EXPECT_LT(N(second).Position().x, 1.0f);
  EXPECT_EQ(reused.index, other.index);  // took the killed slot, after the one completing
  EXPECT_EQ(N(fresh).Position(), Vec3(0, 0, 0));
  EXPECT_EQ(tweens().ActiveCount(), 201u);
  Frames(60);
  EXPECT_EQ(N(fresh).Position(), Vec3(0, 0, 9));
  for (NodeRef n : crowd) EXPECT_EQ(N(n).LocalScale(), Vec3(2, 2, 2));
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace ink
