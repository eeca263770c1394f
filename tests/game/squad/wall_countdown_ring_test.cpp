// The countdown ring over a wall on the real platform: a squad from a small template that also
// carries the ring, two shipped units, a shipped wall and a route handed out by a lambda. The
// ring is read as a player sees it: which of its segments are lit, and where it stands.
#include "game/squad/wall_countdown_ring.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/walls/ball_painter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"
#include "tests/game/squad/painter_template.h"

namespace ink::test {
namespace {

// Follows a countdown ring over a wall while a squad or a single runner stands behind it
// unpainted, until it is spotted, the wall is painted or a reset comes. The fixture spawns the
// squad with its ring and the painter. SlideBehindUnpaintedWall then wires up wall, units and
// route and ticks once, which must come before a squad test reads the ring. From there the tests
// tick the scene and judge the ring by its nodes and their materials, through Shown and Lit. The
// template's detectTime of 0.5 and its 24 segments give the squad tests their numbers.
constexpr const char* kTwoSlotSquadTemplate = R"({"name": "Squad",
  "components": [{"type": "PlayerSquad", "blastPs": "#blast", "transferTIme": 6,
    "BehindWallTransferTime": 3, "detectTime": 0.5, "unitPoses": ["#s0", "#s1"]},
    {"type": "WallCountdownRing", "squad": "#squad", "segmentMesh": "asset:box",
     "eyeMesh": "asset:sphere", "material": "asset:materials/countdown", "segments": 24}],
  "id": "squad",
  "children": [{"id": "blast", "name": "Blast", "instance": "asset:effects/squad_blast"},
    {"id": "s0", "name": "Slot0", "position": [0, 0, 0]},
    {"id": "s1", "name": "Slot1", "position": [-1, 0, -1]}]})";

// The start node and the wall's first stop are both put here, so the squad or runner has no
// distance to cover and is at the wall after the first tick.
constexpr Vec3 kRingStart{0.0f, PlayerSquad::kRunHeight, 0.0f};

class WallCountdownRingTest : public GameFixture {
 protected:
  WallCountdownRingTest()
      : green(MakeColor(ColorState::GREEN, {0.1f, 0.9f, 0.2f, 1}, {}, {})),
        blue(MakeColor(ColorState::BLUE, {0.1f, 0.2f, 0.9f, 1}, {}, {})) {
    NodeRef root = SpawnText("squad", kTwoSlotSquadTemplate);
    squad = Get<PlayerSquad>(root);
    ring = Get<WallCountdownRing>(root);
    painter = Get<BallPainter>(SpawnText("painter", kPainterTemplate));
    start = scene.CreateNode("PlayerStart");
    scene.Get(start)->SetPosition(kRingStart);
    startLine = scene.CreateNode("StartLine");
    scene.Get(startLine)->SetPosition({0.0f, 0.0f, 100.0f});
  }

  // The squad slides behind an unpainted two-stop wall for a second, as the level would
  // start it, after one frame of 0.125 s.
  Wall& SlideBehindUnpaintedWall() {
    NodeRef root = Spawn("prefabs/wall_2");
    scene.Get(root)->SetPosition({0.0f, 0.0f, 5.0f});
    Wall& wall = *Get<Wall>(root);
    wall.Init(SessionInfo(blue, green, Scene::RefTo(*squad), {}, {}));
    scene.Get(wall.nodes[0])->timedelayTime = 0.0f;
    scene.Get(wall.nodes[0])->node().SetPosition(kRingStart);
    scene.Get(wall.nodes[1])->node().SetPosition(kRingStart + Vec3(3.0f, 0.0f, 0.0f));
    std::vector<Ref<WallWayPoint>> route = {wall.nodes[0], wall.nodes[1]};
    std::vector<Ref<PlayerUnit>> units;
    for (size_t slot = 0; slot < 2; ++slot) {
      NodeRef unitRoot = Spawn("prefabs/squad_unit");
      PlayerUnit& unit = *Get<PlayerUnit>(unitRoot);
      Ref<PlayerSquad> handler = Scene::RefTo(*squad);
      unit.Init(
          [this, handler](PlayerUnit& u, UnitActionState a) {
            // The squad is looked up through its reference on every callback, so a call that finds
            // it gone does nothing.
            if (PlayerSquad* s = scene.Get(handler)) s->UnitActionCallback(u, a);
          },
          squad->unitPoses[slot], green);
      units.push_back(Scene::RefTo(unit));
    }
    // The lambda holds its own copy of the route, because the local vector ends with this method
    // while the squad lives on. The position is kept in the fixture's next: the first two calls
    // give the two stops, later ones an empty reference. Nothing here sets next back to 0, so the
    // helper works once per test.
    squad->Init(
        Scene::RefTo(*painter), startLine, [] {}, [](WinType) {}, [](const ColorInfo&) {},
        [this, route] { return next < route.size() ? route[next++] : Ref<WallWayPoint>{}; }, [] {});
    squad->InitOnLevel(start, green, units);
    squad->StartMove();
    // Brings the squad to the wall without using up any countdown: curDetectTime still reads 0.5
    // afterwards.
    scene.Tick(0.125f);
    return wall;
  }

  Node* Holder() { return scene.Get(scene.Find("WallCountdown")); }
  bool Shown() {
    Node* holder = Holder();
    return holder && holder->ActiveInHierarchy();
  }
  // The segments that show something other than the empty colour, in order round the ring.
  std::vector<Rgba> Lit() {
    std::vector<Rgba> lit;
    Node* holder = Holder();
    if (!holder) return lit;
    // The holder's first ring->segments children are taken as the segments, so they must come
    // before any other child, and ring must be the one this holder belongs to.
    for (size_t i = 0; i < size_t(ring->segments); ++i) {
      const Node* segment = scene.Get(holder->Children()[i]);
      const MeshRenderer* r = segment ? segment->GetComponent<MeshRenderer>() : nullptr;
      if (r && r->CurrentMaterial(0).color != ring->emptyColor)
        lit.push_back(r->CurrentMaterial(0).color);
    }
    return lit;
  }

  ColorInfo green, blue;
  PlayerSquad* squad = nullptr;
  WallCountdownRing* ring = nullptr;
  BallPainter* painter = nullptr;
  NodeRef start, startLine;
  size_t next = 0;
};

TEST_F(WallCountdownRingTest, TheRingFillsWithTheSquadsCountdownAndStaysFullOnceSpotted) {
  EXPECT_FALSE(Shown()) << "nothing before the squad reaches a wall";
  Wall& wall = SlideBehindUnpaintedWall();
  ASSERT_EQ(squad->squadState, UnitState::MovingWall);
  ASSERT_TRUE(Shown());
  const Node& mesh = scene.Get(wall.mr)->node();
  EXPECT_NEAR(Holder()->Position().x, mesh.Position().x, 1e-4f) << "over the wall";
  EXPECT_GT(Holder()->Position().y, mesh.Position().y + mesh.LossyScale().y * 0.5f);

  // A quarter of the 0.5 s countdown a frame: a quarter of the 24 segments more each time.
  for (size_t quarter = 0; quarter < 4; ++quarter) {
    SCOPED_TRACE(quarter);
    // The exact comparison works because 0.5 and 0.125 have exact binary values. With quarter at
    // 2, 0.25 s are left and 12 of the 24 segments are lit.
    EXPECT_EQ(squad->curDetectTime, 0.5f - 0.125f * float(quarter));
    EXPECT_EQ(Lit().size(), 6 * quarter);
    scene.Tick(0.125f);
  }
  ASSERT_EQ(squad->squadState, UnitState::Detected);
  EXPECT_FALSE(squad->isWallChecking);
  Run(1.0f);
  ASSERT_TRUE(Shown()) << "the full ring says why the level was lost";
  std::vector<Rgba> lit = Lit();
  ASSERT_EQ(lit.size(), 24u);
  for (const Rgba& c : lit) EXPECT_EQ(c, ring->endColor);

  squad->Reset();
  scene.Tick(kFrame);
  EXPECT_FALSE(Shown()) << "a restart clears it";
}

TEST_F(WallCountdownRingTest, PaintingTheWallPutsTheRingAwayAtOnce) {
  Wall& wall = SlideBehindUnpaintedWall();
  scene.Tick(0.125f);
  ASSERT_EQ(Lit().size(), 6u);
  wall.ChangeState(green);
  scene.Tick(0.125f);
  EXPECT_FALSE(Shown());
  // Four times the 0.5 s detect time, so a countdown that was merely hidden would have run out by
  // now and shown a full ring.
  Run(2.0f);
  EXPECT_FALSE(Shown()) << "the squad moves on along a painted wall unwatched";
}

// A solo level's runner runs on once spotted; the shipped runner's ring keeps saying why.
TEST_F(WallCountdownRingTest, TheShippedRunnerCarriesARingThatFollowsItsCountdownToo) {
  NodeRef runnerRoot = Spawn("prefabs/runner");
  RunningPlayer& runner = *Get<RunningPlayer>(runnerRoot);
  // Lit takes the segment count and the empty colour from ring, so it has to point at the runner's
  // ring here, not the squad's.
  ring = Get<WallCountdownRing>(runnerRoot);
  ASSERT_NE(ring, nullptr);
  runner.painter = Scene::RefTo(*painter);
  // Replaces the prefab's value so that the sums match the squad's: the two ticks after arrival
  // use 0.25 of 0.5 s, which lights 12 of 24 segments.
  runner.detectTime = 0.5f;
  NodeRef wallRoot = Spawn("prefabs/wall_1");
  scene.Get(wallRoot)->SetPosition({0.0f, 0.0f, 5.0f});
  Wall& wall = *Get<Wall>(wallRoot);
  wall.Init(SessionInfo(blue, green, Scene::RefTo(runner), {}, {}));
  scene.Get(wall.nodes[0])->node().SetPosition(kRingStart);
  scene.Get(wall.nodes[0])->timedelayTime = 5.0f;
  Ref<WallWayPoint> stop = wall.nodes[0];
  runner.Init([](WinType) {}, [](const ColorInfo&) {},
              [this, stop] { return next++ == 0 ? stop : Ref<WallWayPoint>{}; }, [] {});
  runner.OnLevelInit(start, green);
  runner.StartMove();
  scene.Tick(0.125f);
  ASSERT_TRUE(runner.isChecking);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Lit().size(), 0u);
  scene.Tick(0.125f);
  scene.Tick(0.125f);
  EXPECT_EQ(Lit().size(), 12u);
  // Longer than the 0.25 s still left, so the runner is spotted on the way and the ring is read
  // some time after.
  Run(0.5f);
  ASSERT_FALSE(runner.isChecking) << "detected";
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Lit().size(), 24u);
  runner.Reset();
  scene.Tick(kFrame);
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace ink::test
