// A paused scene: the game's clocks, updates, fixed steps and modules stand still while
// the modules that run through a pause go on; a pause from inside BeginFrame holds that very
// frame; and the player's statistics consent, kept as a preference, gates analytics.
#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/scene.h"
#include "platform/services/analytics.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"
#include "tests/platform/scene/probe.h"
#include "tests/support/frame.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::kFrame;

// Counts the calls a scene makes to its modules while it is ticked, paused and resumed, next to a
// probe that writes the game's own calls to a journal. FrameCounter can be told to run through a
// pause, and its onBegin hook lets a test act from inside BeginFrame. The last test leaves frames
// aside and switches the consent preference around analytics events.
struct FrameCounter : SceneModule {
  bool whilePaused = false;
  int begins = 0, steps = 0, lates = 0;
  std::function<void()> onBegin;
  void BeginFrame() override {
    ++begins;
    // Calling an empty std::function throws, so counters without a hook must skip it.
    if (onBegin) onBegin();
  }
  void FixedStep(float) override { ++steps; }
  void LateFrame() override { ++lates; }
  bool RunsWhilePaused() const override { return whilePaused; }
};

TEST(PauseTest, APausedSceneHoldsTheGameAndRunsOnlyWhatRunsWhilePaused) {
  test::Journal journal;  // outlives the scene, whose teardown still writes to it
  Scene scene({.logToStderr = false});
  scene.AddComponent<test::Probe>(scene.CreateNode("P"),
                                  [&](test::Probe& p) { p.journal = &journal; });
  auto& game = scene.AddModule(std::make_unique<FrameCounter>());
  auto& ui = scene.AddModule(std::make_unique<FrameCounter>());
  ui.whilePaused = true;
  for (int i = 0; i < 6; ++i) scene.Tick(kFrame);
  // A copy, not a reference, so it keeps the values from before the pause.
  const Time before = scene.time();
  // Read off rather than written as a number, since fixed steps, unlike BeginFrame, need not come
  // once per tick.
  const int steps = game.steps;
  // Empties the journal, so what is read later was written after this point.
  journal.Take();
  scene.SetPaused(true);
  for (int i = 0; i < 30; ++i) scene.Tick(kFrame);
  EXPECT_EQ(journal.Take(), "");
  EXPECT_EQ(game.steps, steps);
  EXPECT_EQ(game.begins, 6);
  EXPECT_EQ(ui.begins, 36);
  EXPECT_EQ(ui.lates, 36);
  EXPECT_EQ(scene.time().TimeSinceStart(), before.TimeSinceStart());
  EXPECT_EQ(scene.time().UnscaledTime(), before.UnscaledTime());
  EXPECT_NEAR(scene.time().RealTime(), before.RealTime() + 30 * kFrame, 1e-6);
  EXPECT_EQ(scene.time().FrameCount(), before.FrameCount() + 30);
  scene.SetPaused(false);
  scene.Tick(kFrame);
  EXPECT_NE(journal.Take().find("update"), std::string::npos);
  // One frame more, not 31: the paused time is not made up on resuming.
  EXPECT_NEAR(scene.time().TimeSinceStart(), before.TimeSinceStart() + kFrame, 1e-6);
}

TEST(PauseTest, APauseAskedForInBeginFrameHoldsThatFrameAndTakesItsTimeBack) {
  test::Journal journal;  // outlives the scene, whose teardown still writes to it
  Scene scene({.logToStderr = false});
  scene.AddComponent<test::Probe>(scene.CreateNode("P"),
                                  [&](test::Probe& p) { p.journal = &journal; });
  auto& input = scene.AddModule(std::make_unique<FrameCounter>());
  input.whilePaused = true;
  // Added after input, so its BeginFrame would come later in the same frame; the count staying at
  // 3 shows that the pause also holds modules whose turn had not yet come.
  auto& later = scene.AddModule(std::make_unique<FrameCounter>());
  for (int i = 0; i < 3; ++i) scene.Tick(kFrame);
  const double t = scene.time().TimeSinceStart();
  journal.Take();
  input.onBegin = [&] { scene.SetPaused(true); };
  scene.Tick(kFrame);
  EXPECT_EQ(journal.Take(), "");
  EXPECT_EQ(later.begins, 3);
  // Compared exactly, since the held frame must leave no trace at all on the game's clock.
  EXPECT_EQ(scene.time().TimeSinceStart(), t);
  EXPECT_EQ(scene.time().DeltaTime(), 0.0f);
}

TEST(PauseTest, WithoutConsentNoAnalyticsEventIsRecordedAndTheLogSaysSo) {
  // Declared before the scene, so it is destroyed after it.
  test::TempDir dir;
  Scene scene({.dataDir = dir.Path(), .logToStderr = false});
  int heard = 0;
  std::string said;
  scene.analytics().AddListener([&](ProgressionStatus, const std::string&) { ++heard; });
  scene.log().AddListener([&](const LogLine& line) { said += line.text + "\n"; });
  scene.analytics().Initialize();
  scene.prefs().SetInt("analytics", 0);
  scene.analytics().ProgressionEvent(ProgressionStatus::Start, "3");
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(test::ReadText(scene.analytics().FilePath()), "");
  EXPECT_NE(said.find("statistics off: level 3 start not recorded"), std::string::npos) << said;
  scene.prefs().SetInt("analytics", 1);
  // No second Initialize comes in between, so the preference has to take effect on a running
  // service. The count of 1 shows that the refused start is not delivered late.
  scene.analytics().ProgressionEvent(ProgressionStatus::Complete, "3");
  EXPECT_EQ(heard, 1);
  EXPECT_NE(test::ReadText(scene.analytics().FilePath()).find("\"complete\""), std::string::npos);
}

}  // namespace
}  // namespace ink
