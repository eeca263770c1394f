// The single runner on the real platform: the shipped runner prefab, the shipped walls and
// finish, a ground painter over two floor tiles, and a route handed out stop by stop by a
// lambda in place of the level, with the callbacks the level manager gives it.
#include "game/squad/running_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/walls/finish.h"
#include "platform/anim/animator.h"
#include "platform/paint/floor_canvas.h"
#include "platform/scene/node.h"
#include "platform/services/log.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

// StartBound and EndBound point at the two child nodes through their ids, so the children's
// positions set the painter's bounds.
constexpr const char* kRunnerPainterTemplate = R"({"name": "Painter",
  "children": [{"name": "Start", "id": "start", "position": [-5, 0, -5]},
               {"name": "End", "id": "end", "position": [5, 0, -5]}],
  "components": [{"type": "BallPainter", "brushes": ["splat0"], "startRadius": 0.55,
    "dimention": 10, "StartBound": "#start", "EndBound": "#end"}]})";

constexpr Vec3 kRunnerStart{0.0f, RunningPlayer::kRunHeight, 0.0f};

// Level wires the runner with lambdas that record outcomes and detections and answer each request
// for a stop from route. Tests fill route before StartMove, then step the scene and compare
// animation, tween and log.
class RunningPlayerTest : public GameFixture {
 protected:
  RunningPlayerTest()
      : green(MakeColor(ColorState::GREEN, {0.1f, 0.9f, 0.2f, 1}, {}, {0.1f, 0.9f, 0.2f, 1})),
        blue(MakeColor(ColorState::BLUE, {0.1f, 0.2f, 0.9f, 1}, {}, {})) {
    runner = Get<RunningPlayer>(Spawn("prefabs/runner"));
    painter = Get<BallPainter>(SpawnText("painter", kRunnerPainterTemplate));
    std::vector<Ref<FloorCanvas>> floors;
    for (float z : {0.0f, 10.0f}) {
      NodeRef floor = Spawn("prefabs/paint_floor");
      NodeAt(floor).SetPosition({0.0f, 0.0f, z});
      floors.push_back(Scene::RefTo(*Get<FloorCanvas>(floor)));
    }
    painter->InitOnLevel(green, floors);
    runner->painter = Scene::RefTo(*painter);
    // Half a second is four steps of 0.125, both exact in binary, so the detection test can land
    // on zero without rounding.
    runner->detectTime = 0.5f;
    start = scene.CreateNode("PlayerStart");
    NodeAt(start).SetPosition(kRunnerStart);
    // Only lines tagged runner are kept, so the exact list comparison is not disturbed by other
    // log output.
    scene.log().AddListener([this](const LogLine& line) {
      if (line.tag == "runner") said.push_back(line.text);
    });
  }

  // Wires the runner as the level manager does and readies it for a level.
  void Level() {
    runner->Init([this](WinType outcome) { outcomes.push_back(outcome); }, [](const ColorInfo&) {},
                 [this] {
                   // Counted even when the route is used up, in which case the callback hands out
                   // an empty reference in place of a stop.
                   ++nextCalls;
                   return nextStop < route.size() ? route[nextStop++] : Ref<WallWayPoint>{};
                 },
                 [this] { ++detections; });
    runner->OnLevelInit(start, green);
  }
  // Back at the start for another run of `stops`.
  void Rerun(std::vector<Ref<WallWayPoint>> stops) {
    // The parameter is a copy, so a test may pass route itself. Everything is refilled before
    // StartMove, which may ask for the first stop.
    route = std::move(stops);
    nextStop = 0;
    outcomes.clear();
    runner->Reset();
    runner->StartMove();
  }

  Wall& MakeWall(const std::string& prefab, Vec3 at) {
    NodeRef root = Spawn(prefab);
    NodeAt(root).SetPosition(at);
    Wall& wall = *Get<Wall>(root);
    wall.Init(SessionInfo(blue, green, Scene::RefTo(*runner), {}, {}));
    return wall;
  }
  Finish& MakeFinish(Vec3 at, float delay = 0.0f) {
    NodeRef root = Spawn("prefabs/finish");
    NodeAt(root).SetPosition(at);
    Finish& finish = *Get<Finish>(root);
    finish.timedelayTime = delay;
    finish.Init({}, green);
    finish.Init(0, false, SessionInfo(blue, green, Scene::RefTo(*runner), {}, {}), {});
    return finish;
  }
  // A follower that starts joined, bound to the runner as a level binds its characters.
  PlayerUnit& Follower() {
    NodeRef root = Spawn("prefabs/squad_unit");
    PlayerUnit& unit = *Get<PlayerUnit>(root);
    Ref<RunningPlayer> handler = Scene::RefTo(*runner);
    unit.Init(
        [this, handler](PlayerUnit& u, UnitActionState a) {
          // Looks the runner up on each call, so a report that arrives after the runner is gone
          // goes nowhere.
          if (RunningPlayer* r = scene.Get(handler)) r->UnitActionCallback(u, a);
        },
        scene.CreateNode("Place"), green);
    unit.OnLevelInit();
    return unit;
  }
  // The index must exist on the wall: wall_2 has a stop 1, wall_1 has only stop 0.
  WallWayPoint& Stop(const Wall& wall, size_t i) { return *scene.Get(wall.nodes[i]); }
  void Place(const Component& c, Vec3 at) { c.node().SetPosition(at); }
  void Frames(int count, float dt = kFrame) {
    for (int i = 0; i < count; ++i) scene.Tick(dt);
  }
  Vec3 Where() const { return runner->node().Position(); }
  std::string_view Playing() { return scene.Get(runner->anim)->CurrentState(); }
  bool DangerShown() { return NodeAt(runner->DangerIndicator).ActiveSelf(); }
  // Follows the run tween alone, so it stays true for a runner that has been detected or given an
  // outcome but not stopped.
  bool Moving() { return Tweens::Of(scene).IsActive(runner->runTween); }
  int Said(std::string_view text) { return int(std::count(said.begin(), said.end(), text)); }

  ColorInfo green, blue;
  RunningPlayer* runner = nullptr;
  BallPainter* painter = nullptr;
  NodeRef start;
  std::vector<Ref<WallWayPoint>> route;
  size_t nextStop = 0;
  int nextCalls = 0, detections = 0;
  std::vector<WinType> outcomes;
  std::vector<std::string> said;
};

TEST_F(RunningPlayerTest, BareGroundLightsTheIndicatorButNeverHurtsTheRunner) {
  Level();
  // Filled after Level but before StartMove, as the callback reads route only when it is called.
  route = {Scene::RefTo(MakeFinish(kRunnerStart + Vec3(0.0f, 0.0f, 9.0f)))};
  // Idle at the start, not listening: the indicator already tells.
  scene.Tick(kFrame);
  EXPECT_TRUE(DangerShown());
  int x = 0, z = 0;
  ASSERT_TRUE(painter->CellOf(Where(), x, z));
  // Paints around the runner's own cell, so the next tick finds colour underfoot.
  painter->CheckCells(x, z);
  scene.Tick(kFrame);
  EXPECT_FALSE(DangerShown()) << "painted ground under it";

  runner->StartMove();
  EXPECT_EQ(Playing(), "Run");
  Frames(45);  // 4.5 units out over bare ground
  EXPECT_TRUE(DangerShown());
  EXPECT_FALSE(runner->isDead);
  EXPECT_TRUE(Moving());
  EXPECT_EQ(Playing(), "Run");
  // At 6 units a second the 9 units take 90 frames; 45 and 60 make 105. The runner is also past
  // its detectTime of 0.5 seconds, which bare ground therefore does not count against it.
  Frames(60);
  EXPECT_FALSE(runner->isDead);
  EXPECT_EQ(outcomes, std::vector<WinType>{WinType::Win}) << "bare all the way, and it got there";
}

TEST_F(RunningPlayerTest, AnUnpaintedWallReportsDetectionOnceAndTheRunnerRunsOn) {
  Wall& wall = MakeWall("prefabs/wall_2", {0.0f, 0.0f, 5.0f});
  Stop(wall, 0).timedelayTime = 0.0f;
  Stop(wall, 1).timedelayTime = 0.0f;
  Place(Stop(wall, 0), kRunnerStart);
  Place(Stop(wall, 1), kRunnerStart + Vec3(3.0f, 0.0f, 0.0f));
  Finish& finish = MakeFinish(kRunnerStart + Vec3(3.0f, 0.0f, 6.0f));
  route = {wall.nodes[0], wall.nodes[1], Scene::RefTo(finish)};
  Level();
  runner->StartMove();
  scene.Tick(0.125f);  // at the first stop at once: the countdown starts, the slide begins
  ASSERT_TRUE(runner->isChecking);
  EXPECT_EQ(runner->curWall, Scene::RefTo(wall));
  EXPECT_EQ(runner->curDetectTime, 0.5f);

  // The tick that started the countdown took nothing off. Three more leave 0.5 - 3 * 0.125 =
  // 0.125, and the fourth brings it to exactly 0.
  Frames(3, 0.125f);
  EXPECT_EQ(detections, 0);
  scene.Tick(0.125f);
  EXPECT_EQ(detections, 1) << "a countdown that lands on 0 detects";
  // StartRun appears twice, for the way to the first stop and for the slide to the second; the run
  // to the finish has not begun.
  EXPECT_EQ(said, std::vector<std::string>({"StartRun", "StartRun", "DETECTED"}));
  EXPECT_FALSE(runner->isChecking);
  EXPECT_TRUE(Moving()) << "the slide goes on";
  EXPECT_EQ(Playing(), "CrouchRun");
  const float x = Where().x;
  scene.Tick(0.125f);
  EXPECT_GT(Where().x, x);

  Run(2.0f);
  EXPECT_EQ(detections, 1);
  EXPECT_EQ(outcomes, std::vector<WinType>{WinType::Win});
  // Two stops and the finish; after the finish no further stop is requested.
  EXPECT_EQ(nextCalls, 3);
}

TEST_F(RunningPlayerTest, EachKindOfStopHasItsAnimation) {
  Level();
  struct Case {
    const char* name;
    const char* prefab;
    size_t stop;  // 0: run 6 units to the first stop; 1: slide 3 units from the first to it
    float delay;
    const char* running;
    const char* arrived;
  };
  const Case cases[] = {
      {"the first stop of a two-stop wall", "prefabs/wall_2", 0, 1.0f, "Run", "CrouchRun"},
      {"the only stop, with a wait", "prefabs/wall_1", 0, 1.0f, "Run", "IdleWall"},
      {"the only stop, without one", "prefabs/wall_1", 0, 0.0f, "Run", "Run"},
      {"a later stop, with a wait", "prefabs/wall_2", 1, 1.0f, "CrouchRun", "IdleWall"},
      {"a later stop, without one", "prefabs/wall_2", 1, 0.0f, "CrouchRun", "CrouchRun"},
  };
  float z = 20.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each wall body stands 10 units beyond the last, clear of the runner, while its stops are
    // placed by hand on the runner's path.
    Wall& wall = MakeWall(c.prefab, {0.0f, 0.0f, z += 10.0f});
    // Painted in the runner's colour so that no countdown ends in a detection; only the animations
    // are under test.
    wall.ChangeState(green);
    std::vector<Ref<WallWayPoint>> stops;
    if (c.stop == 0) {
      Place(Stop(wall, 0), kRunnerStart + Vec3(0.0f, 0.0f, 6.0f));
      stops = {wall.nodes[0]};
    } else {
      Place(Stop(wall, 0), kRunnerStart);
      Stop(wall, 0).timedelayTime = 0.0f;
      Place(Stop(wall, 1), kRunnerStart + Vec3(3.0f, 0.0f, 0.0f));
      stops = {wall.nodes[0], wall.nodes[1]};
    }
    Stop(wall, c.stop).timedelayTime = c.delay;
    Rerun(stops);
    // Half a second in, a 6-unit run is half done and the 3-unit slide has not arrived. By frame
    // 66 both have, while a wait of 1 second is not over.
    Frames(30);
    EXPECT_EQ(Playing(), c.running);
    Frames(36);
    EXPECT_FALSE(Moving() && c.delay == 0.0f);
    EXPECT_EQ(Playing(), c.arrived);
  }
}

TEST_F(RunningPlayerTest, AtTheFinishItCrouchesThenDancesWithAWinAfterTheWait) {
  Level();
  route = {Scene::RefTo(MakeFinish(kRunnerStart + Vec3(0.0f, 0.0f, 6.0f), 0.5f))};
  runner->StartMove();
  // Six units take 60 frames, so 62 is just after arrival and inside the 30-frame wait; 30 more
  // carry it past the end, at 92.
  Frames(62);
  EXPECT_EQ(Playing(), "CrouchRun");
  EXPECT_TRUE(outcomes.empty());
  Frames(30);
  EXPECT_EQ(Playing(), "Dance");
  EXPECT_EQ(outcomes, std::vector<WinType>{WinType::Win});
  EXPECT_EQ(Said("FINISH"), 1);
  Frames(60);
  EXPECT_EQ(outcomes.size(), 1u) << "nothing is scheduled after the finish";
}

TEST_F(RunningPlayerTest, OnlyACaughtRunnerTakesTheWallPoseBeforeItsOutcome) {
  Level();
  route = {Scene::RefTo(MakeFinish(kRunnerStart + Vec3(0.0f, 0.0f, 30.0f)))};
  const std::pair<WinType, const char*> cases[] = {{WinType::LoseCutScene, "IdleWall"},
                                                   {WinType::Lose, "Run"}};
  for (auto [outcome, pose] : cases) {
    SCOPED_TRACE(NameOf(outcome));
    // Each case starts anew: Rerun clears the outcomes and puts the runner back in Run, so a
    // different pose afterwards can only come from SetDieType.
    Rerun(route);
    scene.Tick(kFrame);
    runner->SetDieType(outcome);
    EXPECT_EQ(Playing(), pose);
    EXPECT_EQ(outcomes, std::vector<WinType>{outcome});
    EXPECT_TRUE(Moving()) << "the outcome alone stops nothing";
  }
}

TEST_F(RunningPlayerTest, LosingItsLastFollowerOnlyWritesALine) {
  Level();
  PlayerUnit& first = Follower();
  PlayerUnit& second = Follower();
  ASSERT_EQ(runner->squad.size(), 2u);
  EXPECT_EQ(first.curState, UnitState::Idle) << "a newcomer takes the followers' state";
  // Thirty units is 5 seconds of running, so the finish cannot add an outcome while the followers
  // die.
  route = {Scene::RefTo(MakeFinish(kRunnerStart + Vec3(0.0f, 0.0f, 30.0f)))};
  runner->StartMove();
  // The line is written when the squad becomes empty, not at each death, so the first one leaves
  // it unwritten.
  first.Die(Vec3(0.0f));
  EXPECT_EQ(Said("DieSquad"), 0);
  second.Die(Vec3(0.0f));
  EXPECT_TRUE(runner->squad.empty());
  EXPECT_EQ(Said("DieSquad"), 1);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_FALSE(runner->isDead);
  EXPECT_TRUE(Moving());
}

TEST_F(RunningPlayerTest, TheCutScenesEndBringsEveryoneDownAndAResetRevivesTheRunner) {
  Level();
  PlayerUnit& follower = Follower();
  route = {Scene::RefTo(MakeFinish(kRunnerStart + Vec3(0.0f, 0.0f, 30.0f)))};
  runner->StartMove();
  Frames(30);
  // Called through the base reference, the way a caller that knows only RouteRunner reaches it.
  RouteRunner& asRoute = *runner;
  asRoute.DieAllSquad();
  EXPECT_TRUE(runner->isDead);
  EXPECT_TRUE(follower.isDead);
  EXPECT_FALSE(Moving());
  EXPECT_TRUE(NodeAt(runner->mainBone).ActiveSelf()) << "a ragdoll now";
  EXPECT_GT(scene.Get(runner->rb)->Velocity().y, 0.0f) << "pushed up";
  EXPECT_EQ(Said("DIE"), 1);
  EXPECT_EQ(Said("DieSquad"), 1);
  EXPECT_TRUE(outcomes.empty()) << "what a dead runner means is the caller's";
  const Vec3 fallen = Where();
  runner->Die(kVec3Up);
  EXPECT_EQ(Said("DIE"), 1) << "a second death is ignored";

  // Lets the ragdoll move for a second, so Reset has something to undo.
  Run(1.0f);
  runner->Reset();
  EXPECT_FALSE(runner->isDead);
  EXPECT_FALSE(NodeAt(runner->mainBone).ActiveSelf());
  EXPECT_NE(Where(), fallen);
  EXPECT_NEAR(Where().z, kRunnerStart.z, 1e-5f);
  EXPECT_EQ(Playing(), "EnemyIdle");
}

}  // namespace
}  // namespace ink::test
