// The Recast bake over hand-made triangles: what becomes floor, and the messages for input
// that leaves nothing to walk on or cannot be baked at all.
#include "platform/nav/nav_bake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/platform/nav/nav_fixture.h"

namespace ink::test {
namespace {

using NavBakeTest = NavFixture;

TEST_F(NavBakeTest, FloorsBecomeNavmeshAndWallsStayOffIt) {
  Surface(WalledFloor());
  EXPECT_TRUE(navigation.NearestPoint({-8.0f, 0.0f, -8.0f}, Vec3{0.1f, 0.5f, 0.1f}));
  // The wall's top is flat but too narrow to stand on, and its footprint plus the agent's
  // radius is not walkable.
  EXPECT_FALSE(navigation.NearestPoint({0.0f, 2.0f, 0.0f}, Vec3{0.1f, 0.5f, 0.1f}));
  // The wall is 0.5 thick, so its face is at z = 0.25 and this point lies 0.05 beyond it, well
  // within an agent's radius of 0.4. The search reach is kept small so that it cannot find the
  // walkable floor further out.
  EXPECT_FALSE(navigation.NearestPoint({0.0f, 0.0f, 0.3f}, Vec3{0.05f, 0.5f, 0.05f}));

  std::vector<Vec3> path = navigation.FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f});
  // Two points would be a straight line through the wall; a third means at least one corner on the
  // way round.
  ASSERT_GE(path.size(), 3u);
  EXPECT_LT(glm::distance(path.back(), Vec3{0.0f, 0.0f, 5.0f}), 0.2f);
  // The negative margin grows the footprint by 0.3, to |x| < 6.3 and |z| < 0.55. That is less than
  // the radius of 0.4, which leaves slack for the bake's rounding to cells.
  for (const Vec3& corner : path) EXPECT_FALSE(kMiddleWall.Contains(corner, -0.3f));
}

TEST(NavBake, RefusesInputWithNothingToWalkOnOrBrokenGeometry) {
  struct Case {
    const char* name;
    NavBakeInput input;
    const char* message;
  };
  NavBakeInput wallOnly;
  AddBox(wallOnly, {0.0f, 2.0f, 0.0f}, {10.0f, 4.0f, 0.3f});
  NavBakeInput tinyFloor;
  // Taking a radius of 0.4 off both sides of a 0.6 floor leaves nothing.
  AddFloor(tinyFloor, {0.0f, 0.0f, 0.0f}, 0.6f, 0.6f);
  NavBakeInput steepRamp;
  // Rises 20 over a depth of 5, about 76 degrees. The winding makes the ramp face upwards, so it
  // is the slope that rules it out.
  steepRamp.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 20, 5}, {0, 20, 5}};
  steepRamp.indices = {0, 2, 1, 0, 3, 2};
  NavBakeInput badIndex = WalledFloor();
  badIndex.indices.back() = 9999;
  NavBakeInput notANumber = WalledFloor();
  notANumber.vertices[3].y = std::numeric_limits<float>::quiet_NaN();
  NavBakeInput huge;
  AddFloor(huge, {0.0f, 0.0f, 0.0f}, 5000.0f, 10.0f);
  NavBakeInput farFlung = WalledFloor();
  // Still a finite number, so the check that catches NaN lets it through; it is the stretched
  // bounds that get it refused.
  farFlung.vertices[0].x = 1e30f;

  const Case cases[] = {
      {"nothing", NavBakeInput{}, "no walkable floor: there is no static geometry"},
      {"wall only", wallOnly, "no walkable floor: none of the 12 triangles"},
      {"floor smaller than an agent", tinyFloor, "no walkable floor"},
      {"too steep", steepRamp, "no walkable floor"},
      {"index past the vertices", badIndex, "triangle index 9999 is past the"},
      {"NaN", notANumber, "a vertex is not a finite number"},
      {"larger than one tile", huge, "more than one navmesh tile covers"},
      {"a vertex far away", farFlung, "more than one navmesh tile covers"},
  };
  for (const Case& c : cases) {
    Result<std::vector<uint8_t>> tile = BakeNavMesh(c.input);
    ASSERT_FALSE(tile.Ok()) << c.name;
    EXPECT_NE(tile.Error().find(c.message), std::string::npos) << c.name << ": " << tile.Error();
  }
}

TEST(NavBake, TheSameInputBakesTheSameBytes) {
  // If both bakes failed, the two empty results would compare equal, but BakeOrFail has by then
  // recorded a failure of its own.
  EXPECT_EQ(BakeOrFail(WalledFloor()), BakeOrFail(WalledFloor()));
}

}  // namespace
}  // namespace ink::test
