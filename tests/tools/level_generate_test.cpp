// The level generator: a plan becomes a level the checker passes, with its walls in route
// order, its armies on their stops and its lists filled; a faulty plan is refused by name;
// and the shipped generated levels are what their plan says.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/content_fixture.h"
#include "tools/level_generate.h"

namespace ink::test {
namespace {

// Walls given out of route order; one wall with its own wait and an army, one plain.
constexpr const char* kPlan = R"({"levels": [
  {"name": "planned", "color": "PINK", "finish": 30, "squad": 2,
   "walls": [{"x": 2.5, "z": 20, "stops": 1},
             {"x": 0, "z": 8, "stops": 3, "wait": 0.6,
              "army": {"kind": "pair", "x": 3, "z": 16, "stop": 2}}],
   "bystanders": [[-2, 12]]},
  {"name": "plannedsolo", "color": "GREEN", "finish": 24, "solo": "RUN",
   "walls": [{"x": 1.5, "z": 10, "stops": 2}]}
]})";

// The stops of the file's walls, in file order.
void WayPoints(Json& node, std::vector<const Json*>& found) {
  if (node.value("name", "").starts_with("WayPoint"))
    found.push_back(ComponentIn(node, "WallWayPoint"));
  if (node.contains("children")) {
    for (Json& child : node["children"]) WayPoints(child, found);
  }
}

class LevelGenerate : public ContentFixture {};

TEST_F(LevelGenerate, WritesLevelsTheCheckerPasses) {
  WriteText(dir / "plan.json", kPlan);
  Result<std::vector<std::string>> written = tools::GenerateAndWrite(Root(), dir / "plan.json", {});
  ASSERT_TRUE(written.Ok()) << written.Error();
  EXPECT_EQ(written.Value(),
            (std::vector<std::string>{"planned: written", "plannedsolo: written"}));
  EXPECT_EQ(Joined(Validate({"planned", "plannedsolo"})), "");

  Json level = ReadLevel("planned");
  const Json& fields = level["components"][0];
  EXPECT_EQ(fields["walls"], Json({"#w0", "#w1"}));
  EXPECT_EQ(fields["units"], Json({"#u0", "#u1", "#u2"}));
  EXPECT_EQ(fields["LevelState"], "PINK");
  // The first wall along the route is the one written out with its stops' wait and army.
  std::vector<const Json*> stops;
  WayPoints(level, stops);
  ASSERT_EQ(stops.size(), 3u);
  for (const Json* wp : stops) EXPECT_EQ((*wp)["timedelayTime"], 0.6);
  EXPECT_EQ((*stops[2])["army"], "#army0");
  EXPECT_FALSE(stops[0]->contains("army"));
  EXPECT_EQ(ReadLevel("plannedsolo")["components"][0]["runner"], "#runner");

  // A second run finds every file as planned and writes nothing.
  written = tools::GenerateAndWrite(Root(), dir / "plan.json", {"planned"});
  ASSERT_TRUE(written.Ok()) << written.Error();
  EXPECT_TRUE(written.Value().empty());
}

TEST_F(LevelGenerate, RefusesAFaultyPlanNamingTheLevelAndField) {
  struct Case {
    const char* plan;
    const char* says;
  };
  const Case cases[] = {
      {R"({"level": []})", "a list of \"levels\""},
      {R"({"levels": [{"name": "a", "color": "PINK", "finish": 20,
          "walls": [{"x": 0, "z": 5, "stops": 4}]}]})",
       "levels[0] (a): walls[0].stops: 4, expected 1, 2 or 3"},
      {R"({"levels": [{"name": "a", "color": "PINK", "finish": 20, "walls": [{"x": 0, "z": 5,
          "stops": 1, "army": {"kind": "pair", "x": 0, "z": 9, "stop": 1}}]}]})",
       "walls[0].army.stop: 1, the wall has 1 stop(s)"},
      {R"({"levels": [{"name": "a", "color": "PINK", "finish": 20, "walls": [{"x": 0, "z": 5,
          "stops": 1, "army": {"kind": "horde", "x": 0, "z": 9}}]}]})",
       "army.kind: expected pair or squad"},
      {R"({"levels": [{"name": "a", "color": "PINK", "finish": 20, "squad": 5, "walls": [],
          "bystanders": [[0, 1], [0, 2], [0, 3], [0, 4], [0, 5], [0, 6]]}]})",
       "more characters than the squad's 10 slots"},
      {R"({"levels": [{"name": "a", "color": "PINK", "finish": 20, "solo": "RUN", "walls": [],
          "bystanders": [[0, 1]]}]})",
       "a solo level has nobody to join"},
      {R"({"levels": [{"name": "../a", "color": "PINK", "finish": 20, "walls": []}]})",
       "name: not a level file name"},
      {R"({"levels": [{"name": "a", "color": "PINK", "walls": []}]})", "levels[0] (a): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    Result<std::vector<tools::GeneratedLevel>> levels = tools::GenerateLevels(c.plan);
    ASSERT_FALSE(levels.Ok());
    EXPECT_NE(levels.Error().find(c.says), std::string::npos) << levels.Error();
  }
}

TEST(ShippedLevelPlan, TheGeneratedLevelsAreAsPlanned) {
  const std::string source = std::filesystem::path(INK_SOURCE_CONTENT_DIR).parent_path();
  Result<std::vector<tools::GeneratedLevel>> levels =
      tools::GenerateLevels(ReadText(source + "/tools/level_plans.json"));
  ASSERT_TRUE(levels.Ok()) << levels.Error();
  EXPECT_FALSE(levels.Value().empty());
  for (const tools::GeneratedLevel& level : levels.Value()) {
    EXPECT_EQ(ReadText(std::string(INK_SOURCE_CONTENT_DIR) + "/levels/" + level.name + ".json"),
              level.text)
        << level.name << ": run inkcontent generate, or fold the hand edit into the plan";
  }
}

}  // namespace
}  // namespace ink::test
