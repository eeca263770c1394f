// The frame clocks as the scene drives them: fixed steps owed per frame, the cap on a long
// frame, and scaled against unscaled time (tweens and delayed calls included).
#include "platform/scene/time.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"
#include "probe.h"

namespace ink {
namespace {

// BeginFrame opens a zero entry and FixedStep adds to the last one, so a frame that owes no step
// still shows as 0. BeginFrame has to come before the frame's first FixedStep, since back() needs
// an entry.
class StepCounter : public SceneModule {
 public:
  void BeginFrame() override { steps.push_back(0); }
  void FixedStep(float dt) override {
    ++steps.back();
    EXPECT_FLOAT_EQ(dt, Time::kFixedDeltaTime);
  }
  std::vector<int> steps;  // fixed steps taken in each frame
};

TEST(TimeTest, FixedStepsOwedPerFrame) {
  struct Case {
    const char* name;
    float timeScale;
    std::vector<float> frames;  // seconds
    std::vector<int> expectedSteps;
  };
  const float f60 = 1.0f / 60.0f;
  // A step is 0.02 s and the remainder carries over. At 60 fps the running time is 0.0167, 0.0333,
  // 0.05, 0.0667, 0.0833, 0.1, 0.1167 s, which holds 0, 1, 2, 3, 4, 5, 5 whole steps, hence the 0
  // at both ends of the row.
  const Case cases[] = {
      {"60 fps", 1.0f, {f60, f60, f60, f60, f60, f60, f60}, {0, 1, 1, 1, 1, 1, 0}},
      {"30 fps", 1.0f, {1 / 30.0f, 1 / 30.0f, 1 / 30.0f}, {1, 2, 2}},
      {"half speed", 0.5f, {0.02f, 0.02f, 0.02f, 0.02f}, {0, 1, 0, 1}},
      {"paused", 0.0f, {f60, 1.0f, f60}, {0, 0, 0}},
      {"hitch is capped, the excess dropped", 1.0f, {10.01f, f60}, {8, 1}},
      {"negative or NaN frame counts as none",
       1.0f,
       {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.02f},
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    Scene scene(test::QuietOptions());
    auto& counter = scene.AddModule(std::make_unique<StepCounter>());
    scene.time().SetTimeScale(c.timeScale);
    for (float seconds : c.frames) scene.Tick(seconds);
    EXPECT_EQ(counter.steps, c.expectedSteps) << c.name;
    int total = 0;
    for (int n : counter.steps) total += n;
    // FixedTime moves in whole steps, so it is compared with the steps taken and not with the
    // seconds passed in.
    EXPECT_NEAR(scene.time().FixedTime(), total * Time::kFixedDeltaTime, 1e-5) << c.name;
    EXPECT_EQ(scene.time().FrameCount(), long(c.frames.size())) << c.name;
  }
}

TEST(TimeTest, SixtyFramesAtSixtyFpsTakeFiftySteps) {
  Scene scene(test::QuietOptions());
  auto& counter = scene.AddModule(std::make_unique<StepCounter>());
  for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60.0f);
  int total = 0;
  for (int n : counter.steps) total += n;
  // One second holds 1 / 0.02 = 50 steps; a step lost or gained to rounding in the carried
  // remainder would show here.
  EXPECT_EQ(total, 50);
  EXPECT_NEAR(scene.time().UnscaledTime(), 1.0, 1e-5);
}

TEST(TimeTest, TimeScaleAppliesToScaledClocksOnly) {
  Scene scene(test::QuietOptions());
  scene.time().SetTimeScale(0.25f);
  scene.Tick(0.1f);
  scene.Tick(0.1f);
  // The deltas are those of the last frame, 0.1 * 0.25 = 0.025, while the totals below cover both
  // frames.
  EXPECT_FLOAT_EQ(scene.time().DeltaTime(), 0.025f);
  EXPECT_FLOAT_EQ(scene.time().UnscaledDeltaTime(), 0.1f);
  EXPECT_NEAR(scene.time().TimeSinceStart(), 0.05, 1e-6);
  EXPECT_NEAR(scene.time().UnscaledTime(), 0.2, 1e-6);

  scene.time().SetTimeScale(-3.0f);
  EXPECT_EQ(scene.time().TimeScale(), 0.0f);
}

TEST(TimeTest, PausedGameStillRunsUnscaledDelayedCalls) {
  Scene scene(test::QuietOptions());
  bool scaledFired = false, unscaledFired = false;
  Tweens::Of(scene).DelayedCall(0.5f, [&] { scaledFired = true; });
  TweenOptions unscaled;
  unscaled.unscaled = true;
  Tweens::Of(scene).DelayedCall(
      0.5f, [&] { unscaledFired = true; }, unscaled);
  scene.time().SetTimeScale(0.0f);
  // Sixty frames make one second, well past the 0.5 s delay, so the scaled call stays silent only
  // because its clock stands still.
  for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(unscaledFired);
  EXPECT_FALSE(scaledFired);
  scene.time().SetTimeScale(1.0f);
  for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(scaledFired);
}

}  // namespace
}  // namespace ink
