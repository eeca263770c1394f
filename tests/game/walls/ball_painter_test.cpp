// The ground painter over three real floor tiles laid along +z from StartBound (-5, 0, 0) to
// EndBound (5, 0, 0), 20 cells across: the grid's geometry and clamping, how big a splash is
// for a squad size, which cells a splash marks, and a ball's hit painting the floor canvas
// by each placement mode, with its failures.
#include "game/walls/ball_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/cannon/bullet.h"
#include "platform/content/scene_dump.h"
#include "platform/paint/floor_canvas.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/scene/node.h"
#include "platform/services/random.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

// Start and End stand 10 units apart along x, so a dimention of 20 gives cells of 0.5. The brush's
// own scale of 0.1 is only a starting value, since a hit replaces it with the size worked out from
// the radius. BadContentIsRefusedWithTheFieldNamed edits this text by exact substring, so its
// spelling and spacing matter there too.
constexpr const char* kPainter = R"({"name": "Painter", "children": [
    {"name": "Start", "id": "start", "position": [-5, 0, 0]},
    {"name": "End", "id": "end", "position": [5, 0, 0]}],
  "components": [{"type": "BallPainter", "startRadius": 0.55, "checkSideCount": 1,
    "brushes": ["splat0", "splat1", "splat2", "splat3"],
    "brush": {"texture": "splat0", "scale": 0.1, "rotationAngle": 0, "color": [1, 1, 1, 1]},
    "useMethodType": "RaycastHitInfo", "erase": false, "UpgradeDicreaseCoef": 4,
    "dimention": 20, "StartBound": "#start", "EndBound": "#end"}]})";

class BallPainterTest : public GameFixture {
 protected:
  BallPainterTest() {
    painter = Get<BallPainter>(SpawnText("painter", kPainter));
    for (int i = 0; i < 3; ++i) {
      NodeRef floor = Spawn("prefabs/paint_floor");
      // Centres at z = 5, 15 and 25 make floor i cover z from 10 * i to 10 * i + 10, which is rows
      // 20 * i to 20 * i + 19 of the grid. The points the tests hit are chosen by this layout.
      NodeAt(floor).SetPosition({0.0f, 0.0f, 5.0f + 10.0f * float(i)});
      floors.push_back(Scene::RefTo(Get<FloorCanvas>(floor)));
    }
    // The fourth colour, kPaint, is the one the brush takes. The others differ from it, so a
    // mix-up would show in brush.color.
    painter->InitOnLevel(MakeColor(ColorState::GREEN, {0, 1, 0, 1}, {0, 0, 0, 1}, kPaint), floors);
    ball = Get<Bullet>(Spawn("prefabs/paint_ball"));
  }

  // Sums the cells rather than counting them, which gives the number of marked cells because a
  // mark is 1. A cell that went up to 2 when marked twice would break the totals the tests expect.
  int Painted() const {
    int count = 0;
    for (const auto& column : painter->GroundMatrix) {
      for (int32_t cell : column) count += cell;
    }
    return count;
  }
  FloorCanvas& Canvas(int i) { return *scene.Get(floors[size_t(i)]); }
  NodeRef FloorNode(int i) { return Canvas(i).NodeHandle(); }
  // Returns a copy, four bytes to a texel, so that a "before" picture stays as it was while later
  // hits change the canvas.
  std::vector<uint8_t> Pixels(int i) {
    const Texture& t = *Canvas(i).Image();
    return {t.Pixels(), t.Pixels() + size_t(t.Width()) * size_t(t.Height()) * 4};
  }
  // The ball a little above the floor, having been launched forward and down.
  void HitFloorAt(Vec3 point, int floor, Vec3 dir = {0.0f, -2.0f, 1.0f}) {
    // Backs the ball off 0.2 along its path, so the ray from it along dir meets the floor at
    // `point`. With the default dir, of length 2.236, the ball sits 0.179 above the point and
    // 0.089 short of it in z. dir must not be zero, as it is normalised here.
    ball->node().SetPosition(point - glm::normalize(dir) * 0.2f);
    painter->Paint(ball->node().Position(), dir * 40.0f, FloorNode(floor));
  }

  static constexpr Rgba kPaint{0.1f, 0.9f, 0.2f, 1.0f};
  BallPainter* painter = nullptr;
  std::vector<Ref<FloorCanvas>> floors;
  Bullet* ball = nullptr;
};

TEST_F(BallPainterTest, GridAndSplashSizeFollowTheBoundsAndTheSquad) {
  // The 10 units between the bounds over 20 cells give 0.5, and three floors 30 units long in all
  // give 30 / 0.5 = 60 rows.
  EXPECT_FLOAT_EQ(painter->cellSize, 0.5f);
  EXPECT_EQ(painter->CellCountX(), 20);
  EXPECT_EQ(painter->CellCountZ(), 60);
  EXPECT_EQ(painter->layermask, -513);
  EXPECT_FLOAT_EQ(painter->startBrushSize, 0.06875f);
  EXPECT_EQ(painter->brush.color, kPaint);
  // These fields are absent from kPainter and get their values at run time, so finding them shows
  // that the dump also carries the painter's working state.
  std::string dump = DumpScene(scene);
  for (const char* field : {"\"floors\"", "\"GroundMatrix\"", "\"cellSize\"", "\"layermask\""}) {
    EXPECT_NE(dump.find(field), std::string::npos) << field;
  }

  struct Case {
    int squad;
    float radius;
    int side;
  };
  // The radius fits 0.55 * (1 + (squad - 1) / 4): five gives twice the start, nine three times,
  // none 0.75 of it. The side count is the whole part of that factor, hence 0 for an empty squad.
  // Sizes go up and down in turn, so a radius built on the previous one instead of startRadius
  // would fail.
  const Case cases[] = {{1, 0.55f, 1}, {5, 1.1f, 2}, {0, 0.55f * (1 - 1 / 4.0f), 0}, {9, 1.65f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.squad);
    painter->ChangeRadius(c.squad);
    EXPECT_FLOAT_EQ(painter->radiusDistance, c.radius);
    EXPECT_FLOAT_EQ(painter->brushSize, 0.125f * c.radius);
    EXPECT_EQ(painter->checkSideCount, c.side);
  }
}

TEST_F(BallPainterTest, PositionsOffTheGridReadTheNearestBorderCell) {
  struct Case {
    Vec3 p;
    int x, z;
  };
  // A cell owns its lower edge: x = -4.5 is 0.5 from the start and falls in cell 1, while -4.76
  // gives 0.24 / 0.5 = 0.48 and stays in 0. The end bound itself would be cell 20 and is pulled
  // back to 19. Height plays no part, as the case with y = 3 shows. For z = 1e9 the quotient is
  // 2e9, which still fits a 32-bit int before it is clamped.
  const Case cases[] = {
      {{-5.0f, 0, 0.0f}, 0, 0},     {{-4.76f, 3, 0.49f}, 0, 0}, {{-4.5f, 0, 0.5f}, 1, 1},
      {{-9.0f, 0, -7.0f}, 0, 0},    {{-5.3f, 0, 12.2f}, 0, 24}, {{0.1f, 0, 12.2f}, 10, 24},
      {{4.99f, 0, 29.99f}, 19, 59}, {{5.0f, 0, 30.0f}, 19, 59}, {{60.0f, 0, 1e9f}, 19, 59},
      {{2.2f, 0, -0.01f}, 14, 0},   {{7.0f, 0, 3.3f}, 19, 6},
  };
  painter->checkSideCount = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.z);
    // Starting from -1, which is no valid cell, shows up a CellOf that returns true without
    // writing its results.
    int x = -1, z = -1;
    ASSERT_TRUE(painter->CellOf(c.p, x, z));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(z, c.z);
    painter->Reset();
    // Reset puts the side count back to its starting 1, so it has to be set again after it.
    // Otherwise CheckMatrix would mark a block of cells and the total would not be 1.
    painter->checkSideCount = 0;
    EXPECT_FALSE(painter->CheckPlayer(c.p));
    painter->CheckMatrix(c.p);
    EXPECT_TRUE(painter->CheckPlayer(c.p));
    EXPECT_EQ(Painted(), 1);
    EXPECT_EQ(painter->GroundMatrix[size_t(c.x)][size_t(c.z)], 1);
  }
}

TEST_F(BallPainterTest, SplashMarksItsSquareCutOffAtTheBorders) {
  struct Case {
    int side, x, z;
    int x0, x1, z0, z1;  // the marked block
  };
  const Case cases[] = {
      {2, 0, 0, 0, 2, 0, 2},        // the corner: 3 x 3, nothing on the far side
      {1, 10, 30, 9, 11, 29, 31},   // a squad of one: 3 x 3
      {2, 10, 30, 8, 12, 28, 32},   // five: 5 x 5
      {0, 7, 7, 7, 7, 7, 7},        // one cell
      {2, 19, 59, 17, 19, 57, 59},  // the far corner
      {3, 4, 19, 1, 7, 16, 22},     // across the seam of two floors
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " at " << c.x << ", " << c.z);
    painter->Reset();
    painter->checkSideCount = c.side;
    painter->CheckCells(c.x, c.z);
    // The bounds are inclusive, hence the + 1: the seam case gives 7 * 7 = 49. An exact total,
    // together with a 1 in each cell of the block, proves that nothing outside it was marked.
    EXPECT_EQ(Painted(), (c.x1 - c.x0 + 1) * (c.z1 - c.z0 + 1));
    for (int x = c.x0; x <= c.x1; ++x) {
      for (int z = c.z0; z <= c.z1; ++z) EXPECT_EQ(painter->GroundMatrix[size_t(x)][size_t(z)], 1);
    }
  }
}

TEST_F(BallPainterTest, LineMarksSideCountCellsEachSide) {
  struct Case {
    CheckCellMode mode;
    int x, z;
    std::vector<std::pair<int, int>> cells;
  };
  // Hor walks along x and Vert along z, and both leave out the centre cell, while Diag marks two
  // crossing diagonals with the centre: 5 + 4 = 9. In the border case x runs over -2, -1, 1 and 2;
  // the first two clamp to 0, so three cells are marked and the centre is among them after all.
  const Case cases[] = {
      {CheckCellMode::Hor, 10, 10, {{8, 10}, {9, 10}, {11, 10}, {12, 10}}},
      {CheckCellMode::Vert, 10, 10, {{10, 8}, {10, 9}, {10, 11}, {10, 12}}},
      {CheckCellMode::Diag,
       10,
       10,
       {{8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {8, 12}, {9, 11}, {11, 9}, {12, 8}}},
      // Clamped like the square: cells past the border land on the border cell.
      {CheckCellMode::Hor, 0, 5, {{0, 5}, {1, 5}, {2, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    painter->Reset();
    painter->checkSideCount = 2;
    painter->CheckLineCell(c.x, c.z, c.mode);
    EXPECT_EQ(Painted(), int(c.cells.size()));
    for (auto [x, z] : c.cells) EXPECT_EQ(painter->GroundMatrix[size_t(x)][size_t(z)], 1);
  }
}

TEST_F(BallPainterTest, EachPlacementModePaintsTheTouchedFloorAndMarksTheGrid) {
  const UseMethodType modes[] = {UseMethodType::RaycastHitInfo, UseMethodType::WorldPoint,
                                 UseMethodType::NearestSurfacePoint, UseMethodType::DirectUV};
  for (UseMethodType mode : modes) {
    SCOPED_TRACE(NameOf(mode));
    LogCapture capture(scene.log());
    painter->Reset();
    painter->useMethodType = mode;
    // Taken after Reset, so each mode has to change the canvas by itself and can't pass on the
    // paint of the mode before.
    std::vector<uint8_t> before = Pixels(1);
    // On floor 1, in cell (12, 26), since 6.2 / 0.5 = 12.4 and 13.3 / 0.5 = 26.6. With a side
    // count of 1 the splash is columns 11 to 13 and rows 25 to 27, the 9 cells expected below.
    const Vec3 impact{1.2f, 0.0f, 13.3f};
    HitFloorAt(impact, 1);
    EXPECT_NE(Pixels(1), before);
    EXPECT_EQ(Pixels(0), Pixels(2));  // the other floors are untouched
    EXPECT_TRUE(painter->CheckPlayer(impact));
    EXPECT_EQ(Painted(), 9);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FLOAT_EQ(painter->brush.scale, 0.06875f);
    // The turn is drawn at random for a hit, so only its range can be checked.
    EXPECT_GE(painter->brush.rotationAngle, 0.0f);
    EXPECT_LT(painter->brush.rotationAngle, 180.0f);
  }
}

// The whole road: a real ball falls onto a real floor tile and its contact paints it.
TEST_F(BallPainterTest, BallLandingOnAFloorPaintsItThroughItsGroundReport) {
  int reports = 0;
  // Home is out of the world, as a pool's inactive holder would be.
  auto home = [](AutoDestructable& object) { object.node().SetActive(false); };
  // The third callback is the ground report. It hands over the ball, its direction and the node it
  // touched, and the painter needs all three: it casts from the ball's position at that moment.
  ball->InitBullet(home, {}, [&](Bullet& from, Vec3 dir, NodeRef node) {
    ++reports;
    painter->Paint(from.node().Position(), dir, node);
  });
  std::vector<uint8_t> before = Pixels(0);
  ball->node().SetPosition({1.0f, 1.5f, 3.0f});
  // Falling 1.5 at 20 a second takes at most 0.075 s, in which the ball moves up to 1.5 forward.
  // It lands near z = 4.5, well inside floor 0.
  ball->FireBullet({0.0f, -20.0f, 20.0f});
  Run(1.0f);
  EXPECT_EQ(reports, 1);
  EXPECT_NE(Pixels(0), before);
  EXPECT_EQ(Painted(), 9);
  EXPECT_FALSE(ball->node().ActiveSelf());
  // The ball's centre is still above the floor at contact, so its slanted ray meets the floor a
  // little further along +z. The probe is moved forward to match, and a splash 1.5 units across
  // leaves room for the difference.
  EXPECT_TRUE(painter->CheckPlayer(ball->node().Position() + Vec3(0.0f, 0.0f, 0.15f)));
}

TEST_F(BallPainterTest, EraseTakesPaintAway) {
  const Vec3 impact{0.0f, 0.0f, 5.0f};
  std::vector<uint8_t> bare = Pixels(0);
  // Counts the texels whose four bytes all equal those of the untouched canvas. Stepping by 4
  // keeps the comparison on whole texels.
  auto bareTexels = [&] {
    std::vector<uint8_t> now = Pixels(0);
    int count = 0;
    for (size_t i = 0; i < now.size(); i += 4) count += std::equal(&now[i], &now[i] + 4, &bare[i]);
    return count;
  };
  HitFloorAt(impact, 0);
  int afterPaint = bareTexels();
  ASSERT_LT(afterPaint, int(bare.size() / 4));
  painter->erase = true;
  HitFloorAt(impact, 0);
  EXPECT_TRUE(Canvas(0).erase);
  // The second hit draws its own brush and turn, so it need not cover the first stain exactly.
  // More bare texels than before is all that can be asked, not a clean canvas.
  EXPECT_GT(bareTexels(), afterPaint);
  EXPECT_TRUE(painter->CheckPlayer(impact));  // the grid is never unmarked
}

TEST_F(BallPainterTest, HitsThatMustNotPaintLeaveGridAndTextureAlone) {
  NodeRef wall = scene.CreateNode("Wall");
  scene.Get(wall)->SetTag("Wall");
  scene.Get(wall)->SetPosition({0.0f, 1.0f, 8.0f});
  // The wall's near face is at z = 7.75 and the ball at 7.6 flies straight at it, so the ray does
  // meet something. What stops the paint is that the node has no floor canvas.
  scene.AddComponent<BoxCollider>(wall, [](BoxCollider& b) { b.size = {6.0f, 2.0f, 0.5f}; });
  std::vector<uint8_t> before = Pixels(0);
  LogCapture capture(scene.log());

  ball->node().SetPosition({0.0f, 1.0f, 7.6f});
  painter->Paint(ball->node().Position(), {0.0f, 0.0f, 40.0f}, wall);  // a wall is no floor
  ball->node().SetPosition({0.0f, 0.2f, 5.0f});
  painter->Paint(ball->node().Position(), {0.0f, 40.0f, 10.0f},
                 FloorNode(0));  // launched upward: ray misses
  // A zero vector can't be normalised into a ray, so this hit has to end before any marking or
  // logging.
  painter->Paint(ball->node().Position(), {0.0f, 0.0f, 0.0f}, FloorNode(0));  // no direction at all
  EXPECT_EQ(Painted(), 0);
  EXPECT_EQ(Pixels(0), before);
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(BallPainterTest, FailedPaintIsLoggedAndTheGridIsStillMarked) {
  // A crate on floor 0: the ray from the ball meets its top, 1 unit above the floor.
  NodeRef crate = scene.CreateNode("Crate");
  scene.Get(crate)->SetPosition({0.0f, 0.5f, 5.0f});
  scene.AddComponent<BoxCollider>(crate, [](BoxCollider& b) { b.size = {1.0f, 1.0f, 1.0f}; });
  struct Case {
    UseMethodType mode;
    bool paints;
  };
  // The hit point is on the crate's top at y = 1, off the floor's surface. The first two modes
  // need a point on the surface and fail, while NearestSurfacePoint moves to the closest place on
  // the floor and paints there.
  const Case cases[] = {{UseMethodType::RaycastHitInfo, false},
                        {UseMethodType::WorldPoint, false},
                        {UseMethodType::NearestSurfacePoint, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.mode));
    painter->Reset();
    painter->useMethodType = c.mode;
    LogCapture capture(scene.log());
    std::vector<uint8_t> before = Pixels(0);
    ball->node().SetPosition({0.0f, 1.5f, 5.0f});
    painter->Paint(ball->node().Position(), {0.0f, -40.0f, 0.0f}, FloorNode(0));
    EXPECT_EQ(Pixels(0) != before, c.paints);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Failed to paint."), c.paints ? 0 : 1);
    // Marking doesn't depend on the paint succeeding: the cell below the hit counts as painted
    // even when the canvas refused.
    EXPECT_TRUE(painter->CheckPlayer({0.0f, 0.0f, 5.0f}));
  }
}

TEST_F(BallPainterTest, DirectUvWantsAMeshColliderOnTheFloor) {
  struct Case {
    const char* collider;
    int warnings;
    bool paints;
  };
  // The box's top lies at -0.05 + 0.05 = 0, level with the plane, and the sphere just reaches that
  // height at its highest point. Both cases warn about the missing MeshCollider, but only the box
  // still yields a coordinate to paint at.
  const Case cases[] = {
      {R"({"type": "BoxCollider", "center": [0, -0.05, 0], "size": [10, 0.1, 10]})", 1, true},
      // A sphere has no texture coordinate: painting at one would stamp the canvas's corner.
      {R"({"type": "SphereCollider", "center": [0, -5, 0], "radius": 5})", 1, false},
  };
  painter->useMethodType = UseMethodType::DirectUV;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collider);
    NodeRef floor = SpawnText("odd_floor" + std::to_string(n++),
                              std::string(R"({"name": "OddFloor", "position": [0, 0, 45],
      "components": [{"type": "MeshRenderer", "mesh": "asset:plane"}, {"type": "FloorCanvas"}, )") +
                                  c.collider + "]}");
    painter->InitOnLevel(MakeColor(ColorState::BLUE, {0, 0, 1, 1}, {0, 0, 0, 1}, kPaint),
                         {Scene::RefTo(Get<FloorCanvas>(floor))});
    const Texture& image = *Get<FloorCanvas>(floor)->Image();
    std::vector<uint8_t> before(image.Pixels(),
                                image.Pixels() + image.Width() * image.Height() * 4);
    LogCapture capture(scene.log());
    ball->node().SetPosition({1.0f, 0.3f, 44.0f});
    painter->Paint(ball->node().Position(), {0.0f, -40.0f, 10.0f}, floor);
    std::vector<uint8_t> after(image.Pixels(), image.Pixels() + image.Width() * image.Height() * 4);
    EXPECT_EQ(after != before, c.paints);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "MeshCollider"), c.warnings);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Failed to paint."), c.paints ? 0 : 1);
    EXPECT_GT(Painted(), 0);
    // Both cases place their floor at the same spot, so the first must be gone before the second
    // is hit.
    scene.Destroy(floor);
  }
}

// A flat floor collides as a box under its plane; the paint lands where the plane's own
// triangles put it. The middle floor keeps triangles: one vertex off the plane by a hair,
// far from where the paint lands.
TEST_F(BallPainterTest, AFlatFloorPaintsWhereItsTrianglesWould) {
  // Works on a copy, as the built-in plane is shared and bending it would bend the other floors
  // too.
  auto bumpy = std::make_shared<Mesh>(*BuiltinMesh("plane"));
  bumpy->vertices[12].position.y = 1e-3f;
  bumpy->ComputeBounds();
  MeshCollider& collider = *Get<MeshCollider>(FloorNode(1));
  collider.mesh = bumpy;
  // Switching the collider off and on makes it take up the new mesh. Without this floor 1 would
  // keep its old shape and the test would compare two boxes.
  collider.SetEnabled(false);
  collider.SetEnabled(true);
  struct Case {
    UseMethodType mode;
    Vec3 onTile;  // relative to the tile's centre
    Vec3 dir;
  } cases[] = {{UseMethodType::RaycastHitInfo, {1.2f, 0.0f, 3.3f}, {0.0f, -2.0f, 1.0f}},
               {UseMethodType::DirectUV, {-2.7f, 0.0f, 0.4f}, {0.5f, -1.0f, 0.3f}},
               {UseMethodType::DirectUV, {3.9f, 0.0f, 4.6f}, {0.0f, -1.0f, 0.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.mode));
    painter->useMethodType = c.mode;
    for (int floor : {0, 1}) {
      scene.random().Seed(7);  // the same brush and turn on both
      HitFloorAt(c.onTile + Vec3(0.0f, 0.0f, 5.0f + 10.0f * float(floor)), floor, c.dir);
    }
    // Floor 2 is never hit here, so it serves as the bare canvas. Paint from the earlier cases
    // stays on floors 0 and 1 alike, which keeps them comparable.
    EXPECT_NE(Pixels(0), Pixels(2));
    // The two rays' coordinates agree to float rounding, which may tip a pixel a level.
    std::vector<uint8_t> flat = Pixels(0), triangles = Pixels(1);
    ASSERT_EQ(flat.size(), triangles.size());
    int worst = 0;
    for (size_t i = 0; i < flat.size(); ++i)
      worst = std::max(worst, std::abs(flat[i] - triangles[i]));
    EXPECT_LE(worst, 1);
  }
}

TEST_F(BallPainterTest, ResetClearsGridAndCanvasesAndRestoresTheRadius) {
  std::vector<uint8_t> bare = Pixels(2);
  painter->ChangeRadius(5);
  HitFloorAt({-2.0f, 0.0f, 27.0f}, 2);
  // A squad of five has a side count of 2, so 5 * 5 = 25 cells. The impact is in cell (6, 54), far
  // enough from the borders for none to be cut off.
  ASSERT_EQ(Painted(), 25);
  painter->Reset();
  EXPECT_EQ(Painted(), 0);
  EXPECT_FALSE(painter->CheckPlayer({-2.0f, 0.0f, 27.0f}));
  EXPECT_EQ(Pixels(2), bare);
  // The rows stay: Reset clears the marks but keeps the grid's size, so the level can be played
  // again without InitOnLevel.
  EXPECT_EQ(painter->CellCountZ(), 60);
  EXPECT_FLOAT_EQ(painter->radiusDistance, 0.55f);
  EXPECT_FLOAT_EQ(painter->brushSize, 0.06875f);
  EXPECT_EQ(painter->checkSideCount, 1);
}

TEST_F(BallPainterTest, BadContentIsRefusedWithTheFieldNamed) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  // An unknown brush and an empty list leave a hit with nothing to stamp. The two numbers are
  // divisors, of the squad's growth and of the grid's width, so zero has to be refused.
  const Case cases[] = {
      {R"("brushes": ["splat0", "splat1", "splat2", "splat3"])", R"("brushes": ["splat0", "blob"])",
       "BallPainter.brushes"},
      {R"("brushes": ["splat0", "splat1", "splat2", "splat3"])", R"("brushes": [])",
       "BallPainter.brushes"},
      {R"("UpgradeDicreaseCoef": 4)", R"("UpgradeDicreaseCoef": 0)",
       "BallPainter.UpgradeDicreaseCoef"},
      {R"("dimention": 20)", R"("dimention": 0)", "BallPainter.dimention"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = kPainter;
    // The old fragment must occur word for word in kPainter. If it doesn't, find returns npos and
    // replace throws.
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    std::string name = "bad_painter" + std::to_string(n++);
    WriteText(dir.Path() + "/" + name + ".json", text);
    Result<Asset<Template>> loaded = content.LoadTemplate(name);
    // The refusal has to come from loading, before a node is made. It is an ASSERT because the
    // next line reads the error, which a successful load would not have.
    ASSERT_FALSE(loaded.Ok());
    EXPECT_NE(loaded.Error().find(c.message), std::string::npos) << loaded.Error();
  }
}

TEST_F(BallPainterTest, SquadOfNoneOnAnEmptyLevelNeverFails) {
  painter->InitOnLevel(MakeColor(ColorState::BLUE, {0, 0, 1, 1}, {0, 0, 0, 1}, kPaint), {});
  // With no floors there are no rows, so clamping to the nearest border cell has no cell to give.
  // The calls below must notice this instead of indexing into an empty column.
  EXPECT_EQ(painter->CellCountZ(), 0);
  EXPECT_FALSE(painter->CheckPlayer({0.0f, 0.0f, 5.0f}));
  painter->CheckMatrix({0.0f, 0.0f, 5.0f});
  painter->ChangeRadius(0);
  painter->Reset();
  EXPECT_EQ(Painted(), 0);
}

}  // namespace
}  // namespace ink::test
