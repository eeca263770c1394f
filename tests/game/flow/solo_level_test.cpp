// A solo level of the shipped game: the level's runner takes the squad's callbacks, and
// everything that follows "the player" (the camera, the cut-scene, the armies, the progress
// bar) follows the runner there and the squad again on the next level.
#include <gtest/gtest.h>

#include <string>

#include "game/camera/camera_follow.h"
#include "game/enemies/army_container.h"
#include "game/squad/running_player.h"
#include "platform/anim/animator.h"
#include "tests/game/flow/flow_fixture.h"

namespace ink::test {
namespace {

// Starts the first solo level and checks that whatever follows the active player switches to the
// runner, then back to the squad on the next squad level. StartSolo does the launch itself and
// returns the level's runner; Tap sets it running, and DetectPlayer ends the level through the
// cut-scene. The returned reference stays in use across a restart, which replays the level in
// place.
class SoloLevelTest : public FlowFixture {
 protected:
  // Plays the first ordered level that carries a runner.
  RunningPlayer& StartSolo() {
    Launch();
    for (size_t i = 0; i < manager->levels.size(); ++i) {
      if (manager->levels[i]->Name().find("solo") == std::string::npos) continue;
      // An ordered level's number is its index in levels, so the loop index can be passed on as it
      // is.
      manager->DebugStartLevel(int32_t(i));
      break;
    }
    RunningPlayer* runner = manager->SoloRunner();
    EXPECT_NE(runner, nullptr) << "no solo level among the ordered ones";
    return *runner;
  }
  NodeRef CameraTarget() { return scene.Get(manager->cam)->target; }
  std::string_view Playing(const RunningPlayer& r) { return scene.Get(r.anim)->CurrentState(); }
};

TEST_F(SoloLevelTest, TheRunnerPlaysTheLevelAndEverythingFollowsIt) {
  RunningPlayer& runner = StartSolo();
  const Ref<RouteRunner> asRunner = Scene::RefTo(runner);
  EXPECT_EQ(manager->ActivePlayer(), asRunner);
  EXPECT_EQ(CameraTarget(), runner.NodeHandle());
  EXPECT_EQ(cutScene().player, asRunner);
  EXPECT_TRUE(squad().squad.empty()) << "the squad sits the level out";
  int armies = 0;
  for (Ref<Wall> ref : manager->levelinfo.walls) {
    for (Ref<WallWayPoint> stop : scene.Get(ref)->nodes) {
      // A stop may have no army or one of another kind; the cast then gives null and the stop is
      // skipped. The count checked after the loops proves that at least one army was compared.
      auto* army = dynamic_cast<ArmyContainer*>(scene.Get(scene.Get(stop)->army));
      if (!army) continue;
      ++armies;
      EXPECT_EQ(army->target, asRunner);
    }
  }
  EXPECT_GT(armies, 0);
  EXPECT_EQ(TextAt("UI/Tutorial/MainText"), level()->tutorialText);

  Tap();
  EXPECT_TRUE(runner.isListening);
  EXPECT_FALSE(squad().isListening);
  EXPECT_TRUE(Tweens::Of(scene).IsActive(runner.runTween));
  Run(1.0f);
  EXPECT_GT(Progress(), 0.0f) << "the bar measures the runner";
  EXPECT_GT(runner.node().Position().z, 1.0f);
}

TEST_F(SoloLevelTest, DetectionLosesTheLevelAndBringsTheRunnerDownUntilARestart) {
  RunningPlayer& runner = StartSolo();
  Tap();
  Run(0.5f);
  journal.clear();
  manager->DetectPlayer();
  // No frame has run since DetectPlayer, so the outcome, the pose and the cut-scene's move all
  // happen inside that call.
  EXPECT_EQ(CountOf(journal, "outcome LoseCutScene"), 1);
  EXPECT_EQ(Playing(runner), "IdleWall");
  EXPECT_FALSE(runner.isListening);
  EXPECT_LT(glm::distance(cutScene().node().Position(), runner.node().Position()), 0.01f)
      << "the cut-scene shows over the runner";
  // The runner dies after timeToDie; the extra 0.1 s leaves room for the rounding to whole frames.
  // That death must not count as another outcome.
  Run(cutScene().timeToDie + 0.1f);
  EXPECT_TRUE(runner.isDead);
  EXPECT_EQ(CountOf(journal, "outcome"), 1);

  const Vec3 start = scene.Get(level()->playerStartPose)->Position();
  manager->RestartLevel();
  EXPECT_FALSE(runner.isDead);
  EXPECT_FALSE(runner.isListening);
  EXPECT_NEAR(runner.node().Position().z, start.z, 1e-4f);
  Tap();
  EXPECT_TRUE(runner.isListening);
}

TEST_F(SoloLevelTest, TheNextSquadLevelGivesTheCameraAndTheCutSceneBackToTheSquad) {
  StartSolo();
  // Read before detection moves the cut-scene to the runner. It is a local position because the
  // squad above it moves during play.
  const Vec3 home = cutScene().node().LocalPosition();
  Tap();
  manager->DetectPlayer();
  manager->NextLevel();
  ASSERT_EQ(manager->SoloRunner(), nullptr);
  EXPECT_EQ(manager->ActivePlayer(), manager->player);
  EXPECT_EQ(CameraTarget(), squad().NodeHandle());
  EXPECT_EQ(cutScene().player, manager->player) << "the squad, as the scene configures it";
  Tap();
  manager->DetectPlayer();
  EXPECT_EQ(cutScene().node().LocalPosition(), home) << "back in its place under the squad";
}

}  // namespace
}  // namespace ink::test
