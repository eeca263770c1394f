// The level manager on the shipped game: which level a start plays, the ordered and random
// templates and their colours, moving on and replaying, and how a level's outcome is taken.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

#include "tests/game/flow/flow_fixture.h"

namespace ink::test {
namespace {

// Drives the shipped LevelManager through DebugStartLevel, NextLevel and RestartLevel, then checks
// its fields, the spawned nodes and the journal. Launch has to come first in each test, because
// the manager loads its first level in the first frame. A start leaves the level waiting, and Tap
// sets it running. The wall helpers read manager->levelinfo, which belongs to the level now
// loaded, so they are called again after each start.
class LevelManagerTest : public FlowFixture {
 protected:
  // Every wall of the level shows a palette colour other than the level's.
  void ExpectWallsOffTheLevelColour(std::set<ColorState>* seen = nullptr) {
    // An empty list would let the loop pass without checking a wall. A failure here leaves this
    // helper, not the test that called it.
    ASSERT_FALSE(manager->levelinfo.walls.empty());
    for (Ref<Wall> ref : manager->levelinfo.walls) {
      const Wall& wall = *scene.Get(ref);
      EXPECT_NE(wall.state, manager->curState.color) << wall.node().Name();
      EXPECT_EQ(manager->infoCollection.count(wall.state), 1u) << NameOf(wall.state);
      if (seen) seen->insert(wall.state);
    }
  }
  std::vector<ColorState> WallColours() {
    std::vector<ColorState> colours;
    for (Ref<Wall> ref : manager->levelinfo.walls) colours.push_back(scene.Get(ref)->state);
    return colours;
  }
};

// The fixture's own scene is launched just to learn how many ordered levels there are. Each case
// then runs a second, separate game with its own data folder, since the stored number takes effect
// when a game starts.
TEST_F(LevelManagerTest, TheStoredNumberChoosesTheLevelOfAFreshStart) {
  Launch();
  const int32_t count = int32_t(manager->levels.size());
  struct Case {
    const char* name;
    std::optional<int32_t> stored;
    int32_t number;
  };
  // With ten ordered levels, the stored numbers are -3, 9 and 10: 9 is the last index into levels,
  // and 10 is the first that needs a random template. A missing or negative number falls back to
  // 0.
  const Case cases[] = {
      {"nothing stored", std::nullopt, 0},
      {"a number below zero", -3, 0},
      {"the last ordered level", count - 1, count - 1},
      {"the first level after the ordered ones", count, count},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    if (c.stored) {
      WriteText(data / "prefs.json", "{\"lvl\": " + std::to_string(*c.stored) + "}");
    }
    SceneOptions options;
    options.dataDir = data.Path();
    options.logToStderr = false;
    Scene game(options);
    Journal said;
    // Listening begins before the scene is filled, so the front of the journal is the first thing
    // the game reports.
    KeepJournal(game, said);
    Result<Asset<Template>> main = content.LoadTemplate("scene");
    ASSERT_TRUE(main.Ok());
    Result<TemplateCopy> copy = main.Value()->Instantiate(game, {});
    ASSERT_TRUE(copy.Ok()) << copy.Error();
    NodeRef top = copy.Value().root;
    game.Tick(kFrame);

    Node& topNode = *game.Get(top);
    LevelManager& m = *game.Get(topNode.Find("Game/LevelManager"))->GetComponent<LevelManager>();
    EXPECT_EQ(m.currentLevelCount, c.number);
    EXPECT_EQ(game.Get(topNode.Find("UI/InGame/Level/Number"))->GetComponent<Label>()->Text(),
              std::to_string(c.number + 1));
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "analytics start " + std::to_string(c.number));
    const Template* played = m.CurrentTemplate();
    ASSERT_NE(played, nullptr);
    if (c.number < count) {
      EXPECT_EQ(played, m.levels[size_t(c.number)].get());
    } else {
      EXPECT_TRUE(std::any_of(m.randLevels.begin(), m.randLevels.end(),
                              [&](const Asset<Template>& t) { return t.get() == played; }))
          << played->Name();
    }
    // Level 0 keeps its configured colour, so the expected value can be read from the template.
    // The later rows may land on a level that draws its colour, which has no fixed answer.
    if (c.number == 0) {
      EXPECT_EQ(NameOf(m.curState.color), ConfiguredColour(*played));
      EXPECT_EQ(game.Get(m.curLevel)->LevelState, m.curState.color);
    }
    EXPECT_FALSE(m.isListening) << "a level waits for its first tap";
  }
}

// Starting one below the limit, the first NextLevel reaches the largest int32_t and the second has
// to stay there, as adding one more would overflow a signed integer. The stored number keeps the
// same limit, and a level is still loaded.
TEST_F(LevelManagerTest, TheLevelCountStopsAtItsLargestValue) {
  Launch();
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  manager->DebugStartLevel(kLargest - 1);
  for (int i = 0; i < 2; ++i) manager->NextLevel();
  EXPECT_EQ(manager->currentLevelCount, kLargest);
  EXPECT_EQ(scene.prefs().GetInt("lvl", -1), kLargest);
  EXPECT_NE(level(), nullptr);
}

// Starts on the last ordered level, so the first NextLevel already makes a random draw. Each draw
// is compared with the one just before it, not with all earlier ones.
TEST_F(LevelManagerTest, RandomLevelsNeverRepeatTheTemplateJustPlayed) {
  Launch();
  const int32_t count = int32_t(manager->levels.size());
  manager->DebugStartLevel(count - 1);
  ASSERT_EQ(manager->CurrentTemplate(), manager->levels.back().get());
  std::set<const Template*> seen;
  const Template* previous = manager->CurrentTemplate();
  // Enough draws that each template comes up, however many there are.
  const int draws = 10 * int(manager->randLevels.size());
  for (int i = 0; i < draws; ++i) {
    manager->NextLevel();
    SCOPED_TRACE(manager->currentLevelCount);
    const Template* played = manager->CurrentTemplate();
    ASSERT_NE(level(), nullptr);
    EXPECT_NE(played, previous);
    EXPECT_TRUE(std::any_of(manager->randLevels.begin(), manager->randLevels.end(),
                            [&](const Asset<Template>& t) { return t.get() == played; }));
    seen.insert(played);
    previous = played;
  }
  EXPECT_EQ(manager->currentLevelCount, count + draws - 1);
  // The set holds templates found in randLevels, so equal sizes mean that the whole list was
  // played, provided that no template is listed twice.
  EXPECT_EQ(seen.size(), manager->randLevels.size()) << "every random template comes up";
}

TEST_F(LevelManagerTest, ASingleRandomTemplatePlaysAgain) {
  Launch();
  // With one template left, the rule against repeats has nothing else to choose and must give way.
  // The list belongs to this test's own manager, so other tests keep theirs.
  manager->randLevels = {manager->randLevels.back()};
  manager->DebugStartLevel(int32_t(manager->levels.size()));
  EXPECT_EQ(manager->CurrentTemplate(), manager->randLevels.front().get());
  manager->NextLevel();
  EXPECT_EQ(manager->CurrentTemplate(), manager->randLevels.front().get());
  ASSERT_NE(level(), nullptr);
  EXPECT_EQ(CountOf(journal, "level_loaded"), 3);
}

TEST_F(LevelManagerTest, TheFirstThreeLevelsKeepTheirColourLaterOnesDrawIt) {
  Launch();
  std::set<ColorState> wallColours;
  for (int32_t number : {0, 1, 2}) {
    // Repeated starts of one number make it very likely that a colour drawn at random would differ
    // from the configured one at least once.
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(number);
      manager->DebugStartLevel(number);
      EXPECT_EQ(NameOf(manager->curState.color), ConfiguredColour(*manager->CurrentTemplate()));
      ExpectWallsOffTheLevelColour(&wallColours);
    }
  }
  std::set<ColorState> levelColours;
  for (int i = 0; i < 30; ++i) {
    manager->DebugStartLevel(3 + i % 3);
    SCOPED_TRACE(manager->currentLevelCount);
    levelColours.insert(manager->curState.color);
    EXPECT_EQ(level()->LevelState, manager->curState.color);
    EXPECT_EQ(manager->infoCollection.count(manager->curState.color), 1u);
    ExpectWallsOffTheLevelColour(&wallColours);
  }
  EXPECT_GE(levelColours.size(), 3u) << "the colour is drawn from the palette";
  // A level bars its own colour from its walls, so no single level could supply the full set; it
  // gathers over 18 starts with fixed colours and 30 with drawn ones.
  EXPECT_EQ(wallColours.size(), 5u) << "walls start in any colour but the level's";
}

TEST_F(LevelManagerTest, TheLevelColourReachesTheCameraSceneryStartZoneGroundAndBalls) {
  Launch();
  for (int i = 0; i < 4; ++i) {
    manager->DebugStartLevel(3 + i);
    const ColorInfo& colour = manager->curState;
    SCOPED_TRACE(NameOf(colour.color));
    const Camera& camera = *scene.Get(scene.Get(manager->cam)->cam);
    EXPECT_EQ(camera.backgroundColor, colour.cameraColor);
    ASSERT_FALSE(manager->ambients.empty());
    for (Ref<MeshRenderer> ref : manager->ambients) {
      const MeshRenderer& r = *scene.Get(ref);
      // Scenery meshes carry two materials, and the slot order in the asset matters: slot 0 takes
      // fogMaterial and slot 1 WindowsfogMaterial.
      EXPECT_EQ(r.SharedMaterial(0), colour.fogMaterial);
      EXPECT_EQ(r.SharedMaterial(1), colour.WindowsfogMaterial);
    }
    const StartZone& zone = *scene.Get(manager->startZone);
    EXPECT_EQ(scene.Get(zone.mr)->SharedMaterial(0), colour.colorMat);
    for (Ref<MeshRenderer> ground : level()->Ground) {
      EXPECT_EQ(scene.Get(ground)->SharedMaterial(0), colour.groundMaterial);
    }
    Bullet& ball = BallAt({0, 10, 0});
    EXPECT_EQ(ball.colorInfo.color, colour.color);
    EXPECT_EQ(squad().playerState.color, colour.color);
    balls().Reset();
  }
}

TEST_F(LevelManagerTest, ARestartReplaysTheSameLevelInPlaceAndSendsNoAnalytics) {
  Launch();
  manager->DebugStartLevel(3);  // a drawn colour and an army
  // Recorded before play begins, to be compared with the state after RestartLevel. The reference
  // to the first wall can be kept across the restart because the level's nodes are reused, not
  // built again.
  const Ref<Level> instance = manager->curLevel;
  const ColorState colour = manager->curState.color;
  const std::vector<ColorState> starting = WallColours();
  Wall& first = *scene.Get(manager->levelinfo.walls.front());
  Tap();
  Run(1.0f);
  manager->OnWallHit(scene.Get(first.mr)->NodeHandle());  // a ball hits the first wall
  ASSERT_TRUE(first.colored);
  for (int i = 0; i < 600 && CountOf(journal, "outcome") == 0; ++i) scene.Tick(kFrame);
  ASSERT_EQ(CountOf(journal, "outcome"), 1);
  // A rewound level has -1 here, so a value of 0 or more proves that the restart below has
  // something to undo.
  ASSERT_GE(level()->curWallWaypoint, 0) << "the route went on";

  journal.clear();
  manager->RestartLevel();
  EXPECT_EQ(manager->curLevel, instance);
  EXPECT_EQ(manager->currentLevelCount, 3);
  EXPECT_EQ(manager->curState.color, colour);
  EXPECT_EQ(WallColours(), starting);
  EXPECT_FALSE(first.colored);
  EXPECT_EQ(level()->curWallIndex, 0);
  EXPECT_EQ(level()->curWallWaypoint, -1);
  EXPECT_FALSE(manager->gameOver);
  EXPECT_EQ(TextAt("UI/InGame/Level/Number"), "4");
  Tap();
  Run(0.1f);
  EXPECT_EQ(squad().curWp, first.nodes.front()) << "the squad runs the route from its start";
  EXPECT_EQ(CountOf(journal, "analytics"), 0);
  EXPECT_EQ(CountOf(journal, "pref"), 0);
  EXPECT_EQ(CountOf(journal, "level_restarted 3"), 1);
}

TEST_F(LevelManagerTest, TheNextNumberIsStoredBeforeItsLevelIsBuilt) {
  Launch();
  journal.clear();
  manager->NextLevel();
  // Gives the index of the first equal line, or the journal's size when there is none, so the
  // ASSERT_LT below checks that the pref line exists.
  auto at = [&](const std::string& line) {
    return std::find(journal.begin(), journal.end(), line) - journal.begin();
  };
  ASSERT_LT(at("pref lvl 1"), std::ptrdiff_t(journal.size()));
  // Storing first means that a game closed while the level is being built starts at the new number
  // next time.
  EXPECT_LT(at("pref lvl 1"), at("analytics start 1"));
  EXPECT_LT(at("analytics start 1"), at("level_loaded 1"));
  EXPECT_EQ(scene.prefs().GetInt("lvl", -1), 1);
  EXPECT_EQ(manager->CurrentTemplate(), manager->levels[1].get());
  EXPECT_EQ(TextAt("UI/InGame/Level/Number"), "2");
}

TEST_F(LevelManagerTest, TheFirstOutcomeCountsAndATapAfterItStartsNothing) {
  Launch();
  auto win = [this] { squad().SetDieType(WinType::Win); };
  auto enemyFirst = [this] { scene.Get(level()->FinishPoint)->OnEnemyFinish(); };
  auto detected = [this] { manager->DetectPlayer(); };  // the squad dies after it by itself
  auto squadLost = [this] { squad().Die(); };
  auto nothing = [] {};
  struct Case {
    const char* name;
    std::function<void()> first, second;
    const char* analytics;
    const char* outcome;
    const char* panel;
    const char* reason;  // on the lose card
  };
  // The cases share one scene and differ in which outcome comes first; the second must leave no
  // trace. CountOf matches prefixes, so "outcome Lose" also matches "outcome LoseCutScene", and
  // the reason on the lose card tells those apart.
  const Case cases[] = {
      {"a win, then an enemy at the finish", win, enemyFirst, "analytics complete 0", "outcome Win",
       "panel win", nullptr},
      {"an enemy at the finish, then a win", enemyFirst, win, "analytics fail 0", "outcome Lose",
       "panel lose", "AN ENEMY REACHED THE FINISH"},
      {"detected, then the squad dies", detected, nothing, "analytics fail 0",
       "outcome LoseCutScene", "panel lose", "SPOTTED BEHIND A GREY WALL"},
      {"the squad lost, then an enemy at the finish", squadLost, enemyFirst, "analytics fail 0",
       "outcome Lose", "panel lose", "YOUR SQUAD WAS CAUGHT ON BARE GROUND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->RestartLevel();
    Tap();
    ASSERT_TRUE(manager->isListening);
    journal.clear();
    c.first();
    c.second();
    Tap();  // on the level, before the panel opens over it
    // Long enough for the panel to open and, in the detected case, for the squad to die, which
    // must not add a second outcome.
    Run(3.5f);
    EXPECT_EQ(CountOf(journal, "analytics"), 1);
    EXPECT_EQ(CountOf(journal, c.analytics), 1);
    EXPECT_EQ(CountOf(journal, "outcome"), 1);
    EXPECT_EQ(CountOf(journal, c.outcome), 1);
    EXPECT_EQ(CountOf(journal, "panel win") + CountOf(journal, "panel lose"), 1);
    EXPECT_EQ(CountOf(journal, c.panel), 1);
    if (c.reason) {
      EXPECT_EQ(TextAt("UI/LosePanel/Reason"), c.reason);
    }
    EXPECT_EQ(CountOf(journal, "level_"), 0) << "nothing started or loaded";
    EXPECT_TRUE(manager->gameOver);
    EXPECT_FALSE(manager->isListening);
    EXPECT_FALSE(scene.Get(manager->cannonController)->isListening);
    EXPECT_FALSE(squad().isListening);

    journal.clear();
    Tap({270, 800});  // above the open panel's button
    Run(0.5f);
    EXPECT_FALSE(manager->isListening);
    EXPECT_FALSE(squad().isListening);
    // gtest evaluates the streamed message on failure alone, so front() is not called on an empty
    // journal.
    EXPECT_TRUE(journal.empty()) << journal.front();
  }
}

}  // namespace
}  // namespace ink::test
