// The squad on the real platform: its node from a small template with three slots and the
// shipped blast, the shipped units and walls, a ground painter over two floor tiles, and a
// route handed out stop by stop by a lambda in place of the level. The start line stands far
// ahead unless a test needs the ground checks.
#include "game/squad/player_squad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/walls/finish.h"
#include "platform/anim/animator.h"
#include "platform/paint/floor_canvas.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"
#include "tests/game/squad/painter_template.h"

namespace ink::test {
namespace {

// Despite their names, transferTIme and BehindWallTransferTime act as speeds in units a second: 6
// towards a wall's first stop and 3 along the wall. The detection countdown of 0.5 is a time in
// seconds. Tests pick a slot by its index in unitPoses, so 0 to 2 are valid.
constexpr const char* kSquadTemplate = R"({"name": "Squad",
  "components": [{"type": "PlayerSquad", "blastPs": "#blast", "transferTIme": 6,
    "BehindWallTransferTime": 3, "detectTime": 0.5, "unitPoses": ["#s0", "#s1", "#s2"]}],
  "children": [{"id": "blast", "name": "Blast", "instance": "asset:effects/squad_blast"},
    {"id": "s0", "name": "Slot0", "position": [0, 0, 0]},
    {"id": "s1", "name": "Slot1", "position": [-1, 0, -1]},
    {"id": "s2", "name": "Slot2", "position": [1, 0, -1]}]})";

// The start lies at the run height already, so the squad does not shift vertically on its first
// frame and tests can compare its position with kStart exactly.
constexpr Vec3 kStart{0.0f, PlayerSquad::kRunHeight, 0.0f};
// The farthest stop in these tests is 40 units ahead, so a line at 100 is never crossed.
constexpr float kFarLine = 100.0f;

// A test first creates its units, since Level passes on the list gathered so far, and fills the
// route before StartMove asks for a stop. The callbacks only count or record, and the tests read
// those counters.
class PlayerSquadTest : public GameFixture {
 protected:
  PlayerSquadTest()
      : green(MakeColor(ColorState::GREEN, {0.1f, 0.9f, 0.2f, 1}, {}, {0.1f, 0.9f, 0.2f, 1})),
        blue(MakeColor(ColorState::BLUE, {0.1f, 0.2f, 0.9f, 1}, {}, {})) {
    squad = Get<PlayerSquad>(SpawnText("squad", kSquadTemplate));
    painter = Get<BallPainter>(SpawnText("painter", kPainterTemplate));
    std::vector<Ref<FloorCanvas>> floors;
    // Two tiles, centred at z 0 and 10, are put in place before the painter is given references to
    // them.
    for (float z : {0.0f, 10.0f}) {
      NodeRef floor = Spawn("prefabs/paint_floor");
      NodeAt(floor).SetPosition({0.0f, 0.0f, z});
      floors.push_back(Scene::RefTo(*Get<FloorCanvas>(floor)));
    }
    painter->InitOnLevel(green, floors);
    start = scene.CreateNode("PlayerStart");
    NodeAt(start).SetPosition(kStart);
    startLine = scene.CreateNode("StartLine");
  }

  // A unit from `prefab` at `at`, given slot i and the squad's handler as the level does.
  PlayerUnit& Unit(const std::string& prefab, size_t slot, Vec3 at) {
    NodeRef root = Spawn(prefab);
    NodeAt(root).SetPosition(at);
    PlayerUnit& unit = *Get<PlayerUnit>(root);
    Ref<PlayerSquad> handler = Scene::RefTo(*squad);
    unit.Init(
        [this, handler](PlayerUnit& u, UnitActionState a) {
          // The handler looks the squad up on each call, so a unit that reports after the squad is
          // gone does nothing.
          if (PlayerSquad* s = scene.Get(handler)) s->UnitActionCallback(u, a);
        },
        squad->unitPoses[slot], green);
    // Creation order is what U(i) indexes, and a unit made after Level is not part of that level
    // unless InitOnLevel is called again.
    units.push_back(Scene::RefTo(unit));
    return unit;
  }
  PlayerUnit& Member(size_t slot = 0) { return Unit("prefabs/squad_unit", slot, {2, 0, -3}); }

  // Wires the squad as the level manager does and starts the level with `units`.
  void Level(float startLineZ = kFarLine) {
    NodeAt(startLine).SetPosition({0.0f, 0.0f, startLineZ});
    // Init wires the callbacks and InitOnLevel then brings in the units. Members that start joined
    // report a start during InitOnLevel, so startMoves may be above zero before a test calls
    // StartMove.
    squad->Init(
        Scene::RefTo(*painter), startLine, [this] { ++startMoves; },
        [this](WinType outcome) { outcomes.push_back(outcome); }, [](const ColorInfo&) {},
        [this] {
          // The call is counted even when the route has run out; the squad then gets a null
          // reference, meaning there is no further stop.
          ++nextCalls;
          return nextStop < route.size() ? route[nextStop++] : Ref<WallWayPoint>{};
        },
        [this] { ++detections; });
    squad->InitOnLevel(start, green, units);
  }

  Wall& MakeWall(const std::string& prefab, Vec3 at) {
    NodeRef root = Spawn(prefab);
    NodeAt(root).SetPosition(at);
    Wall& wall = *Get<Wall>(root);
    // The wall starts blue in a green level, so it counts as unpainted until a test calls
    // ChangeState(green).
    wall.Init(SessionInfo(blue, green, Scene::RefTo(*squad), {}, {}));
    return wall;
  }
  Finish& MakeFinish(Vec3 at, float delay = 0.0f) {
    NodeRef root = Spawn("prefabs/finish");
    NodeAt(root).SetPosition(at);
    Finish& finish = *Get<Finish>(root);
    finish.timedelayTime = delay;
    // A finish needs both overloads: its own, which takes the colour, and the waypoint one, which
    // takes the index and the session that holds the squad.
    finish.Init({}, green);
    finish.Init(0, false, SessionInfo(blue, green, Scene::RefTo(*squad), {}, {}), {});
    return finish;
  }
  // Taking the base type lets a Finish be put in a route of WallWayPoint references.
  static Ref<WallWayPoint> StopRef(const WallWayPoint& stop) { return Scene::RefTo(stop); }
  WallWayPoint& Stop(const Wall& wall, size_t i) { return *scene.Get(wall.nodes[i]); }
  void Place(const Component& c, Vec3 at) { c.node().SetPosition(at); }

  // Ticks an exact number of frames, for tests that depend on which frame something happens. A
  // step of 0.125 is exact in binary, so countdowns made of such steps can be compared with plain
  // equality.
  void Frames(int count, float dt = kFrame) {
    for (int i = 0; i < count; ++i) scene.Tick(dt);
  }
  Vec3 Where() const { return squad->node().Position(); }
  PlayerUnit& U(size_t i) { return *scene.Get(units[i]); }
  bool DangerShown(const PlayerUnit& unit) { return NodeAt(unit.DangerIndicator).ActiveSelf(); }
  // The radius grows by a fixed share of the start radius for each member after the first. With
  // 0.55 and a coefficient of 4, one member gives 0.55, two give 0.6875, and an empty squad gives
  // 0.4125, below the start radius.
  float RadiusFor(int members) const {
    return painter->startRadius * (1.0f + float(members - 1) / painter->UpgradeDecreaseCoef);
  }

  // An unpainted two-stop wall whose first stop is the start (left at once) and whose second
  // stop lies 3 units on along x: after the first frame the squad slides behind it for 1 s.
  Wall& SlideBehindUnpaintedWall() {
    Wall& wall = MakeWall("prefabs/wall_2", {0.0f, 0.0f, 5.0f});
    Stop(wall, 0).timedelayTime = 0.0f;
    Place(Stop(wall, 0), kStart);
    Place(Stop(wall, 1), kStart + Vec3(3.0f, 0.0f, 0.0f));
    route = {wall.nodes[0], wall.nodes[1]};
    Member(0);
    Member(1);
    Level();
    squad->StartMove();
    // This one frame covers the zero-length run to the first stop, the departure without delay and
    // the start of the slide. The countdown is still full afterwards.
    scene.Tick(0.125f);
    return wall;
  }

  ColorInfo green, blue;
  PlayerSquad* squad = nullptr;
  BallPainter* painter = nullptr;
  NodeRef start, startLine;
  std::vector<Ref<PlayerUnit>> units;
  std::vector<Ref<WallWayPoint>> route;
  // The position in the route is not rewound by the squad's Reset, so a test that reuses the route
  // sets it to zero itself.
  size_t nextStop = 0;
  int nextCalls = 0, startMoves = 0, detections = 0;
  std::vector<WinType> outcomes;
};

TEST_F(PlayerSquadTest, ARunLastsItsDistanceOverTheSpeedOfItsKindOfStop) {
  Wall& wall = MakeWall("prefabs/wall_2", {0.0f, 0.0f, 10.0f});
  Member();
  Level();
  // 12 units away, off to the side: the run towards a first stop turns the squad.
  const Vec3 target = kStart + Vec3(7.2f, 0.0f, 9.6f);
  // The direction of the target as a unit vector: (7.2, 9.6) has length 12, which gives 0.6 and
  // 0.8.
  const Quat facing = LookRotation(Vec3(0.6f, 0.0f, 0.8f));
  struct Case {
    size_t stop;
    int frames;  // 12 units at 6 (a first stop) or 3 (along the wall) units a second
    UnitState running, arrived;
    bool turns;
  };
  const Case cases[] = {{0, 120, UnitState::Moving, UnitState::MovingWall, true},
                        {1, 240, UnitState::Idle, UnitState::StayWall, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    // Brings the squad back to the start, so both cases cover the same 12 units.
    squad->Reset();
    Place(Stop(wall, c.stop), target);
    route = {wall.nodes[c.stop]};
    nextStop = 0;
    squad->StartMove();
    EXPECT_EQ(squad->squadState, c.running);
    if (c.turns) {
      EXPECT_FALSE(squad->isWallChecking);
    }
    EXPECT_EQ(Tweens::Of(scene).IsActive(squad->rotateTween), c.turns);

    Frames(c.frames / 2);
    EXPECT_NEAR(Where().x, 3.6f, 1e-3f) << "a linear move";
    EXPECT_NEAR(Where().z, 4.8f, 1e-3f);
    // The condition picks the moment when the turn is half over. A quadratic ease-out then has (1
    // - 0.5) squared, or 0.25, of the angle left.
    if (c.turns && c.frames / 2 == 60) {
      // One second into the two-second turn on the default ease, a quarter of it is left.
      EXPECT_NEAR(Angle(squad->node().Rotation(), facing), 0.25f * Angle(kQuatIdentity, facing),
                  0.05f);
    }
    // Together with the first half this makes 119 or 239 frames, so the single tick that follows
    // must be the one that arrives.
    Frames(c.frames / 2 - 1);
    EXPECT_EQ(squad->squadState, c.running) << "one frame short";
    scene.Tick(kFrame);
    EXPECT_EQ(squad->squadState, c.arrived);
    EXPECT_NEAR(Where().x, target.x, 1e-4f);
    EXPECT_NEAR(Where().z, target.z, 1e-4f);
    EXPECT_LT(Angle(squad->node().Rotation(), c.turns ? facing : kQuatIdentity), 0.01f);
  }
}

TEST_F(PlayerSquadTest, AnUnpaintedWallDetectsTheSquadOnceWhenItsCountdownLandsOnZero) {
  SlideBehindUnpaintedWall();
  ASSERT_EQ(squad->squadState, UnitState::MovingWall);
  EXPECT_TRUE(squad->isWallChecking);
  EXPECT_EQ(squad->curDetectTime, 0.5f);

  // Three steps of 0.125 take the countdown from 0.5 to 0.125: the danger signs show, but nothing
  // is reported yet.
  Frames(3, 0.125f);
  EXPECT_EQ(squad->curDetectTime, 0.125f);
  EXPECT_EQ(detections, 0);
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(DangerShown(U(i)));
  EXPECT_EQ(U(0).curDetectTime, U(0).detectTime) << "the members' own countdowns stay full";

  // The fourth step lands exactly on zero, which must already count as detection.
  scene.Tick(0.125f);
  EXPECT_EQ(squad->curDetectTime, 0.0f);
  EXPECT_EQ(detections, 1);
  EXPECT_EQ(squad->squadState, UnitState::Detected);
  EXPECT_EQ(U(0).curState, UnitState::Detected);
  EXPECT_FALSE(squad->isWallChecking);
  EXPECT_FALSE(Tweens::Of(scene).IsActive(squad->runTween));
  EXPECT_FALSE(Tweens::Of(scene).IsActive(squad->rotateTween));

  // The slide was stopped where it was, and the route goes no further.
  const Vec3 stopped = Where();
  // Detection comes about halfway through the one-second slide, so the squad has to stand between
  // the two stops.
  EXPECT_GT(stopped.x, 0.0f);
  EXPECT_LT(stopped.x, 3.0f);
  // Two seconds would be enough to finish the slide and run the countdown down again, so a tween
  // left alive or a repeated report would show here.
  Run(2.0f);
  EXPECT_EQ(detections, 1);
  EXPECT_EQ(Where(), stopped);
  EXPECT_EQ(nextCalls, 2);
  EXPECT_TRUE(outcomes.empty());
}

TEST_F(PlayerSquadTest, PaintingTheWallDuringTheCountdownStopsItWhereItIs) {
  Wall& wall = SlideBehindUnpaintedWall();
  Frames(2, 0.125f);
  ASSERT_EQ(squad->curDetectTime, 0.25f);
  ASSERT_TRUE(DangerShown(U(0)));

  wall.ChangeState(green);
  ASSERT_TRUE(wall.colored);
  // The first frame after painting hides the signs. The countdown is neither run on nor refilled
  // but stays at 0.25.
  scene.Tick(0.125f);
  for (size_t i = 0; i < 2; ++i) EXPECT_FALSE(DangerShown(U(i)));
  EXPECT_EQ(squad->curDetectTime, 0.25f);
  const float x = Where().x;
  // Seven steps, 0.875 s in all, have passed since the helper's frame, so the one-second slide is
  // not over yet.
  Frames(4, 0.125f);
  EXPECT_EQ(squad->curDetectTime, 0.25f);
  EXPECT_EQ(squad->squadState, UnitState::MovingWall);
  EXPECT_GT(Where().x, x) << "still sliding along the wall";
  Run(2.0f);
  EXPECT_EQ(detections, 0);
  EXPECT_EQ(squad->squadState, UnitState::StayWall);
}

TEST_F(PlayerSquadTest, AnEmptySquadWaitsIdleUntilItsFirstRecruitTakesItsSlot) {
  route = {StopRef(MakeFinish(kStart + Vec3(0, 0, 30)))};
  PlayerUnit& recruit = Unit("prefabs/bystander", 0, {3.0f, 0.0f, 2.0f});
  Level();
  squad->StartMove();
  // Without members StartMove only makes the squad listen: no stop is asked for and no start is
  // reported.
  EXPECT_TRUE(squad->isListening);
  Run(0.5f);
  EXPECT_EQ(squad->squadState, UnitState::Idle);
  EXPECT_EQ(Where(), kStart);
  EXPECT_EQ(startMoves, 0);
  EXPECT_EQ(nextCalls, 0);

  recruit.ChangeState(UnitState::MovingToSquad);
  ASSERT_EQ(squad->squad.size(), 1u) << "a member from the moment it sets off";
  EXPECT_FLOAT_EQ(painter->radiusDistance, RadiusFor(1));
  EXPECT_EQ(startMoves, 0);
  int frames = 0;
  // The limit of 120 frames keeps a recruit that never arrives from hanging the test; the
  // assertion after the loop tells the two exits apart.
  while (recruit.isTransfer && frames++ < 120) {
    EXPECT_EQ(Where(), kStart);
    scene.Tick(kFrame);
  }
  ASSERT_FALSE(recruit.isTransfer);
  // The recruit's arrival, not its joining, sets the squad going: one start is reported and the
  // first stop is requested.
  EXPECT_EQ(startMoves, 1);
  EXPECT_EQ(nextCalls, 1);
  EXPECT_EQ(squad->squadState, UnitState::Moving);
  EXPECT_EQ(recruit.curState, UnitState::Moving);
  EXPECT_TRUE(Tweens::Of(scene).IsActive(squad->runTween));
}

TEST_F(PlayerSquadTest, MembersThatStartJoinedReportAStartAtEveryResetButStayPut) {
  route = {StopRef(MakeFinish(kStart + Vec3(0, 0, 30)))};
  Member(0);
  Member(1);
  Level();
  // Each member rejoins twice at a level start: in the squad's reset (the template already
  // says JoinedAtStart) and in OnLevelInit.
  EXPECT_EQ(startMoves, 4);
  EXPECT_EQ(squad->squad.size(), 2u);
  EXPECT_FLOAT_EQ(painter->radiusDistance, RadiusFor(2));

  startMoves = 0;
  // One report for each member and no duplicates in the list, although both join again. The squad
  // is not listening yet, so these reports do not start a run.
  squad->Reset();
  EXPECT_EQ(startMoves, 2);
  EXPECT_EQ(squad->squad.size(), 2u);
  Run(1.0f);
  EXPECT_EQ(Where(), kStart);
  EXPECT_EQ(nextCalls, 0);
  EXPECT_EQ(squad->squadState, UnitState::Idle);
  EXPECT_FALSE(Tweens::Of(scene).IsActive(squad->runTween));

  squad->StartMove();
  EXPECT_EQ(startMoves, 3);
  EXPECT_EQ(nextCalls, 1);
  EXPECT_EQ(squad->squadState, UnitState::Moving);
}

TEST_F(PlayerSquadTest, ANewLevelRemovesThePreviousLevelsUnits) {
  Member(0);
  Level();
  // The handle is saved first because U(0) refers to the new unit once the list is refilled.
  const NodeRef old = U(0).NodeHandle();
  units.clear();
  Member(0);
  // The callbacks from Init stay in place, so a new level needs InitOnLevel alone. The squad
  // itself destroys the units of the level before.
  squad->InitOnLevel(start, green, units);
  EXPECT_FALSE(scene.IsAlive(old));
  ASSERT_EQ(squad->squad.size(), 1u);
  EXPECT_EQ(squad->squad[0], units[0]);
}

TEST_F(PlayerSquadTest, OnlyASquadBeyondTheStartLineIsGroundChecked) {
  PlayerUnit& member = Member(0);
  Level(5.0f);
  // As the level manager does while the level runs; the squad stays idle where it is put.
  squad->isListening = true;
  struct Case {
    float z;
    bool painted;
    bool hurt;
  };
  // The comparison is strict: a squad exactly on the line at 5 is left alone, while 5.01 is
  // checked. The last case is well past the line but stands on painted ground.
  const Case cases[] = {
      {5.0f, false, false}, {4.0f, false, false}, {5.01f, false, true}, {7.0f, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    // Paint and countdown are cleared for each case, so no result carries over to the next.
    painter->Reset();
    member.ResetTimer();
    squad->node().SetPosition({0.0f, PlayerSquad::kRunHeight, c.z});
    // Paints at the member's current position, so it has to come after the squad is moved.
    if (c.painted) painter->CheckMatrix(member.node().Position());
    scene.Tick(kFrame);
    EXPECT_EQ(DangerShown(member), c.hurt);
    EXPECT_EQ(member.curDetectTime < member.detectTime, c.hurt);
  }
}

TEST_F(PlayerSquadTest, NothingRunsOrIsCheckedWhileTheSquadIsNotListening) {
  Wall& wall = MakeWall("prefabs/wall_1", {0.0f, 0.0f, 5.0f});
  Place(Stop(wall, 0), kStart + Vec3(0.0f, 0.0f, 3.0f));
  route = {wall.nodes[0]};
  PlayerUnit& member = Member(0);
  // The line lies behind the start, so the position would allow ground checks and the listening
  // flag alone holds them back.
  Level(-10.0f);
  Run(2.0f);
  EXPECT_EQ(member.curDetectTime, member.detectTime) << "bare ground, but not yet running";
  EXPECT_EQ(nextCalls, 0);

  squad->StartMove();
  // Half of the run, which takes 0.5 s for 3 units at speed 6.
  Run(0.25f);
  // The level ends mid-run: the move still arrives, and there it all stops.
  squad->isListening = false;
  Run(0.5f);
  EXPECT_EQ(squad->squadState, UnitState::StayWall);
  // Past the wall's delay, and long enough for its countdown to have run out.
  Run(2.0f);
  // The countdown is still full although the squad stands at an unpainted wall.
  EXPECT_EQ(squad->curDetectTime, squad->detectTime);
  EXPECT_EQ(nextCalls, 1);
  EXPECT_EQ(detections, 0);
  EXPECT_TRUE(outcomes.empty());
}

TEST_F(PlayerSquadTest, TheFinishReportsAWinOnlyOnceItsOwnDelayHasPassedInRealTime) {
  Finish& finish = MakeFinish(kStart + Vec3(0.0f, 0.0f, 3.0f), 1.0f);
  route = {StopRef(finish)};
  Member(0);
  Member(1);
  Level();
  squad->StartMove();
  Run(0.5f);
  ASSERT_TRUE(finish.isFinished);
  EXPECT_EQ(squad->squadState, UnitState::Moving) << "arriving changes no state";
  // A slowed game does not hold the squad longer at the finish.
  scene.time().SetTimeScale(0.25f);
  // The run took 0.5 s, and 0.9 s of the one-second delay has now gone by. Were the delay scaled,
  // it would last four seconds and the win would still be missing after the next 0.2 s.
  Run(0.9f);
  EXPECT_TRUE(outcomes.empty());
  Run(0.2f);
  EXPECT_EQ(outcomes, std::vector<WinType>{WinType::Win});
  EXPECT_EQ(squad->squadState, UnitState::Finish);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(U(i).curState, UnitState::Finish);
    EXPECT_EQ(scene.Get(U(i).anim)->CurrentState(), "Dance");
  }
  Run(1.0f);
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(nextCalls, 1);
}

TEST_F(PlayerSquadTest, MembersDyingOnBareGroundReportOneLossWithTheLastDeath) {
  route = {StopRef(MakeFinish(kStart + Vec3(0, 0, 40)))};
  // Different countdowns separate the two deaths: 0.75 s falls between them, 1.25 s after both.
  // The finish 40 units away takes over six seconds to reach, so no win can interfere.
  Member(0).detectTime = 0.5f;
  Member(1).detectTime = 1.0f;
  Level(-10.0f);
  squad->StartMove();
  Run(0.75f);
  EXPECT_TRUE(U(0).isDead);
  EXPECT_FALSE(U(1).isDead);
  EXPECT_EQ(squad->squad.size(), 1u);
  EXPECT_FLOAT_EQ(painter->radiusDistance, RadiusFor(1));
  EXPECT_TRUE(outcomes.empty());
  // The survivor keeps the squad running; a single death neither stops the run nor reports an
  // outcome.
  EXPECT_TRUE(Tweens::Of(scene).IsActive(squad->runTween));

  Run(0.5f);
  EXPECT_TRUE(U(1).isDead);
  EXPECT_TRUE(squad->squad.empty());
  EXPECT_EQ(outcomes, std::vector<WinType>{WinType::Lose});
  EXPECT_FLOAT_EQ(painter->radiusDistance, RadiusFor(0));
  EXPECT_FALSE(Tweens::Of(scene).IsActive(squad->runTween)) << "the run stops with the squad";
  const Vec3 stopped = Where();
  Run(1.0f);
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(Where(), stopped);
}

TEST_F(PlayerSquadTest, DieAllSquadAlsoKillsMembersStillWalkingToTheirSlots) {
  PlayerUnit& member = Member(0);
  PlayerUnit& recruit = Unit("prefabs/bystander", 1, {4.0f, 0.0f, 3.0f});
  Level();
  recruit.ChangeState(UnitState::MovingToSquad);
  scene.Tick(kFrame);
  ASSERT_TRUE(recruit.isTransfer);
  ASSERT_EQ(squad->squad.size(), 2u);

  // Two members die in this call, yet one loss is reported. The upward speed is read before
  // another frame runs, so it is the push itself that is seen.
  squad->DieAllSquad();
  EXPECT_TRUE(scene.Get(squad->blastPs)->IsPlaying());
  EXPECT_TRUE(member.isDead);
  EXPECT_TRUE(recruit.isDead);
  EXPECT_TRUE(squad->squad.empty());
  EXPECT_EQ(outcomes, std::vector<WinType>{WinType::Lose});
  for (PlayerUnit* unit : {&member, &recruit}) {
    EXPECT_GT(scene.Get(unit->rb)->Velocity().y, 0.0f) << "pushed upwards";
  }
}

TEST_F(PlayerSquadTest, ADelayedMiddleStopHoldsTheSquadStillToTheWallsLastStop) {
  Wall& wall = MakeWall("prefabs/wall_3", {0.0f, PlayerSquad::kRunHeight, 4.0f});
  // Painted beforehand, so the wait at the middle stop cannot end in a detection.
  wall.ChangeState(green);
  const float delays[] = {0.0f, 0.5f, 0.0f};
  for (size_t i = 0; i < 3; ++i) Stop(wall, i).timedelayTime = delays[i];
  Finish& finish = MakeFinish(kStart + Vec3(0.0f, 0.0f, 8.0f));
  route = {wall.nodes[0], wall.nodes[1], wall.nodes[2], StopRef(finish)};
  Member(0);
  Level();
  squad->StartMove();

  std::vector<UnitState> states = {squad->squadState};
  std::vector<UnitState> betweenLastStops;
  // Ends at the first outcome, or after 600 frames if the squad gets stuck. States are stored on
  // change only, which makes the list a sequence of transitions.
  for (int frame = 0; frame < 600 && outcomes.empty(); ++frame) {
    scene.Tick(kFrame);
    if (squad->squadState != states.back()) states.push_back(squad->squadState);
    // Behind the wall (z 2.9), between its middle and last stops.
    const Vec3 p = Where();
    // The margins of 0.05 leave out the stops themselves, so these samples come from the move
    // between them.
    if (p.z < 2.95f && p.x > 0.05f && p.x < 2.45f) betweenLastStops.push_back(squad->squadState);
  }
  EXPECT_EQ(states,
            (std::vector<UnitState>{UnitState::Moving, UnitState::MovingWall, UnitState::StayWall,
                                    UnitState::Moving, UnitState::Finish}));
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(betweenLastStops.empty());
  for (UnitState state : betweenLastStops) EXPECT_EQ(state, UnitState::StayWall);
  EXPECT_EQ(outcomes, std::vector<WinType>{WinType::Win});
  EXPECT_EQ(detections, 0);
}

TEST_F(PlayerSquadTest, TheSquadRunsAtItsFixedHeightWhateverTheHeightsOfItsStops) {
  // Set before Level, which reads the start pose. The start at height 2 and the finish at 4 make a
  // height taken over from a stop visible.
  NodeAt(start).SetPosition({1.0f, 2.0f, 0.0f});
  Finish& finish = MakeFinish({1.0f, 4.0f, 6.0f});
  route = {StopRef(finish)};
  Member(0);
  Level();
  EXPECT_EQ(Where(), Vec3(1.0f, 2.0f, 0.0f)) << "at the start pose until the frame ends";
  scene.Tick(kFrame);
  EXPECT_EQ(Where(), Vec3(1.0f, PlayerSquad::kRunHeight, 0.0f));
  squad->StartMove();
  float lastZ = 0.0f;
  // Thirty frames are half a second, or 3 of the 6 units to the finish, so the squad is still
  // running on each of them and z has to keep growing.
  for (int frame = 0; frame < 30; ++frame) {
    scene.Tick(kFrame);
    EXPECT_EQ(Where().y, PlayerSquad::kRunHeight);
    EXPECT_GT(Where().z, lastZ);
    lastZ = Where().z;
  }
}

}  // namespace
}  // namespace ink::test
