// The detection cut-scene in the shipped game: shown at once with the level lost, the squad
// killed and the scene hidden on their own timers, and all of it called off by a level reset.
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/flow/flow_fixture.h"

namespace ink::test {
namespace {

class DieCutSceneTest : public FlowFixture {
 protected:
  bool SceneShown() { return cutScene().node().ActiveInHierarchy(); }
  // The counterpart of AllMembersDead: one death is enough to fail the reset test, while the
  // timing test waits for the last member to fall.
  bool AnyMemberDead() {
    for (Ref<PlayerUnit> u : squad().allunits) {
      if (scene.Get(u)->isDead) return true;
    }
    return false;
  }
  bool AllMembersDead() {
    for (Ref<PlayerUnit> u : squad().allunits) {
      if (!scene.Get(u)->isDead) return false;
    }
    return true;
  }
};

TEST_F(DieCutSceneTest, AResetDuringTheSceneHidesItAndTheSquadLivesOn) {
  Launch();
  // The reset comes at 0.5 s, before the kill at 1 s and the hiding at 2 s. The 3 s run afterwards
  // passes both, so a timer left alive would show.
  cutScene().timeToDie = 1.0f;
  cutScene().cutsceneTime = 2.0f;
  struct Case {
    const char* name;
    std::function<void(LevelManager&)> reset;
  };
  const Case cases[] = {{"restart", [](LevelManager& m) { m.RestartLevel(); }},
                        {"next level", [](LevelManager& m) { m.NextLevel(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tap();
    manager->DetectPlayer();
    EXPECT_TRUE(SceneShown());
    Run(0.5f);
    c.reset(*manager);
    EXPECT_FALSE(SceneShown());
    // Detection itself writes an outcome and a panel entry, so the journal is emptied here and the
    // zero counts below cover only what arrives after the reset.
    journal.clear();
    Run(3.0f);
    EXPECT_FALSE(SceneShown());
    EXPECT_FALSE(AnyMemberDead());
    EXPECT_EQ(CountOf(journal, "outcome"), 0);
    EXPECT_EQ(CountOf(journal, "panel"), 0);
  }
}

TEST_F(DieCutSceneTest, TheSquadDiesWhileTheSceneShowsAndTheLosePanelStillWaitsThreeSeconds) {
  Launch();
  cutScene().timeToDie = 0.5f;
  cutScene().cutsceneTime = 2.0f;
  Tap();
  journal.clear();
  manager->DetectPlayer();
  EXPECT_TRUE(SceneShown());
  EXPECT_EQ(CountOf(journal, "outcome LoseCutScene"), 1) << "the level is lost at once";
  EXPECT_EQ(CountOf(journal, "panel detected"), 1);

  // Each time holds the first frame its event was seen. An event that never happens stays at -1
  // and fails the comparison below.
  float died = -1, hidden = -1, panel = -1;
  bool diedWhileShown = false;
  for (int frame = 1; frame <= 4 * 60; ++frame) {
    scene.Tick(kFrame);
    const float t = frame * kFrame;
    if (died < 0 && AllMembersDead()) {
      died = t;
      // Sampled in the very frame the last member dies, since the scene is hidden again by the
      // time the loop ends.
      diedWhileShown = SceneShown();
    }
    if (hidden < 0 && !SceneShown()) hidden = t;
    if (panel < 0 && CountOf(journal, "panel lose") > 0) panel = t;
  }
  EXPECT_NEAR(died, 0.5f, 2 * kFrame);
  EXPECT_TRUE(diedWhileShown);
  EXPECT_NEAR(hidden, 2.0f, 2 * kFrame);
  EXPECT_NEAR(panel, 3.0f, 2 * kFrame);
  // Detection has already recorded LoseCutScene, so the deaths at 0.5 s must not add a second
  // outcome, analytics entry or lose panel.
  EXPECT_EQ(CountOf(journal, "outcome"), 1) << "the squad's own loss comes too late";
  EXPECT_EQ(CountOf(journal, "analytics"), 1);
  EXPECT_EQ(CountOf(journal, "panel lose"), 1);
}

}  // namespace
}  // namespace ink::test
