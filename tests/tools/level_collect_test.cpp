// The collector: it fills a level's lists from its tree, in route order, with references
// that reach into nested templates, gives ids where they are needed, keeps the rest of the
// file, and clears armies on request. Its output must load and pass the checker.
#include <filesystem>
#include <string>
#include <vector>

#include "game/walls/wall_way_point.h"
#include "platform/content/template.h"
#include "tests/tools/content_fixture.h"
#include "tools/level_collect.h"

namespace ink::test {
namespace {

// Walls laid out of route order in the hierarchy, one without an id in a group, one
// inactive; floors only inside a nested template; a unit below a group; empty lists.
constexpr const char* kFreshLevel = R"({
  "name": "Fresh",
  "components": [
    {"type": "Level", "walls": [], "LevelState": "PINK", "playerStartPose": "#start",
     "FinishPoint": "#finish", "Ground": [], "surface": "#nav", "data": "asset:fresh",
     "inkFloors": [], "units": [], "onLevelStartMoveEvents": [], "levelEnv": null},
    {"type": "NavSurface", "id": "nav"}
  ],
  "children": [
    {"name": "PlayerStart", "id": "start"},
    {"name": "Wall", "instance": "asset:prefabs/wall_1", "position": [0, 0, 20]},
    {"name": "Near", "id": "near", "instance": "asset:prefabs/wall_2", "position": [0, 0, 5]},
    {"name": "Block", "position": [0, 0, 2], "children": [
      {"name": "Wall", "instance": "asset:prefabs/wall_1", "position": [0, 0, 10]}
    ]},
    {"name": "Spare", "instance": "asset:prefabs/wall_1", "active": false, "position": [0, 0, 1]},
    {"instance": "asset:scratch/floor_pair", "position": [0, 0, 10]},
    {"name": "Member0", "id": "u0", "instance": "asset:prefabs/squad_unit", "position": [0, 0, -1]},
    {"name": "Group", "children": [
      {"name": "Recruit", "instance": "asset:prefabs/bystander", "position": [1, 0, 8]}
    ]},
    {"name": "Finish", "id": "finish", "instance": "asset:prefabs/finish", "position": [0, 0, 25]}
  ]
})";

constexpr const char* kFloorPair = R"({
  "name": "Floors",
  "children": [
    {"name": "FloorA", "instance": "asset:prefabs/paint_floor", "position": [0, 0, -5]},
    {"name": "FloorB", "instance": "asset:prefabs/paint_floor", "position": [0, 0, 5]}
  ]
})";

// A wall whose stop holds its own army: the level file cannot clear it.
constexpr const char* kArmedWall = R"({
  "name": "ArmedWall",
  "components": [{"type": "Wall", "nodes": ["#wp"]}],
  "children": [
    {"name": "Army", "id": "army", "instance": "asset:prefabs/army_pair", "position": [0, 0, 6]},
    {"name": "WayPoint", "id": "wp", "position": [0, 0, -1.1],
     "components": [{"type": "WallWayPoint", "army": "#army"}]}
  ]
})";

class LevelCollect : public ContentFixture {
 protected:
  LevelCollect() {
    std::filesystem::create_directory(dir / "scratch");
    WriteText(dir / "scratch/floor_pair.json", kFloorPair);
    WriteText(dir / "scratch/armed_wall.json", kArmedWall);
  }

  Result<std::vector<std::string>> Collect(const std::string& level, bool clearArmies = false) {
    return tools::CollectAndWrite(Root(), level, {.clearArmies = clearArmies});
  }

  // Every WallWayPoint entry the file writes.
  static void WayPointsIn(Json& node, std::vector<Json*>& out) {
    if (node.contains("components")) {
      for (Json& c : node["components"])
        if (c.value("type", "") == "WallWayPoint") out.push_back(&c);
    }
    if (node.contains("children")) {
      for (Json& child : node["children"]) WayPointsIn(child, out);
    }
  }
};

TEST_F(LevelCollect, FillsEmptyListsInRouteOrderAndTheResultValidates) {
  WriteLevel("fresh", kFreshLevel);
  auto perms = std::filesystem::status(LevelPath("fresh")).permissions();
  Result<std::vector<std::string>> changes = Collect("fresh");
  ASSERT_TRUE(changes.Ok()) << changes.Error();
  // The atomic write goes through a private temporary file; the level keeps its permissions.
  EXPECT_EQ(std::filesystem::status(LevelPath("fresh")).permissions(), perms);

  Json level = ReadLevel("fresh");
  const Json& lists = level["components"][0];
  // By z: Near (5), Block/Wall (2 + 10), the loose Wall (20); the inactive Spare is left out.
  // The walls named alike get ids in that order, kept unique.
  EXPECT_EQ(lists["walls"], Json({"#near", "#Wall", "#Wall_2"}));
  EXPECT_EQ(lists["inkFloors"], Json({"#Floors/FloorA", "#Floors/FloorB"}));
  EXPECT_EQ(lists["units"], Json({"#u0", "#Recruit"}));
  EXPECT_EQ(level["children"][3]["children"][0]["id"], "Wall");
  EXPECT_EQ(level["children"][1]["id"], "Wall_2");
  EXPECT_EQ(level["children"][5]["id"], "Floors");
  EXPECT_EQ(level["children"][7]["children"][0]["id"], "Recruit");
  // An id goes right after the name, or first on an entry without one.
  EXPECT_EQ(level["children"][1].begin().key(), "name");
  EXPECT_EQ(std::next(level["children"][1].begin()).key(), "id");
  EXPECT_EQ(level["children"][5].begin().key(), "id");
  const std::string text = Joined(changes.Value());
  EXPECT_NE(text.find("Level.walls: [] -> [\"#near\", \"#Wall\", \"#Wall_2\"]"), std::string::npos)
      << text;
  EXPECT_NE(text.find("node \"Fresh/Block/Wall\" gets the id \"Wall\""), std::string::npos) << text;

  // Apart from the lists and the new ids, the file is what it was, keys in the same order.
  Json rest = level;
  for (const char* list : {"walls", "inkFloors", "units"})
    rest["components"][0][list] = Json::array();
  rest["children"][3]["children"][0].erase("id");
  rest["children"][1].erase("id");
  rest["children"][5].erase("id");
  rest["children"][7]["children"][0].erase("id");
  EXPECT_EQ(rest.dump(), Json::parse(kFreshLevel).dump());

  std::vector<std::string> problems = Validate({"fresh"});
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST_F(LevelCollect, LeavesAnUpToDateFileAlone) {
  // The shipped levels are up to date; their files must not even be written again.
  for (const char* level : {"level04", "random01"}) {
    SCOPED_TRACE(level);
    const std::string before = ReadText(LevelPath(level));
    const auto written = std::filesystem::last_write_time(LevelPath(level));
    Result<std::vector<std::string>> changes = Collect(level);
    ASSERT_TRUE(changes.Ok()) << changes.Error();
    EXPECT_TRUE(changes.Value().empty()) << Joined(changes.Value());
    EXPECT_EQ(std::filesystem::last_write_time(LevelPath(level)), written);
    EXPECT_EQ(ReadText(LevelPath(level)), before);
  }
}

TEST_F(LevelCollect, DropsReferencesToNodesSinceDeleted) {
  // A wall deleted from the tree while the list still names it: the file no longer loads,
  // and collecting is how it is put right.
  Json level = Json::parse(kFreshLevel);
  level["components"][0]["walls"] = {"#near", "#gone"};
  WriteLevel("fresh", level.dump());
  ASSERT_FALSE(Validate({"fresh"}).empty());
  Result<std::vector<std::string>> changes = Collect("fresh");
  ASSERT_TRUE(changes.Ok()) << changes.Error();
  EXPECT_EQ(ReadLevel("fresh")["components"][0]["walls"], Json({"#near", "#Wall", "#Wall_2"}));
  EXPECT_TRUE(Validate({"fresh"}).empty());
}

TEST_F(LevelCollect, ClearArmiesNullsEveryWayPointsArmy) {
  // The shipped level04 holds a stop with an army and one without.
  Json level = Json::parse(ReadText(LevelPath("level04")));
  level["components"][0]["data"] = "asset:armed";
  WriteLevel("armed", level.dump(2));
  Result<std::vector<std::string>> changes = Collect("armed", true);
  ASSERT_TRUE(changes.Ok()) << changes.Error();
  EXPECT_NE(Joined(changes.Value()).find("\"Level04/Wall0/WayPoint0\": WallWayPoint.army -> null"),
            std::string::npos)
      << Joined(changes.Value());

  Json written = ReadLevel("armed");
  std::vector<Json*> points;
  WayPointsIn(written, points);
  ASSERT_EQ(points.size(), 2u);
  for (const Json* wp : points) EXPECT_TRUE(wp->contains("army") && (*wp)["army"].is_null()) << *wp;
  // The army itself stays where it was placed; only the stops forget it.
  EXPECT_EQ(written["children"][7]["id"], "army0");

  tools::ContentWorkspace ws(Root());
  Result<Asset<Template>> loaded = ws.content().LoadTemplate("levels/armed");
  ASSERT_TRUE(loaded.Ok()) << loaded.Error();
  Result<TemplateCopy> copy = loaded.Value()->Instantiate(ws.scene(), {});
  ASSERT_TRUE(copy.Ok()) << copy.Error();
  NodeRef root = copy.Value().root;
  std::vector<WallWayPoint*> stops;
  ws.scene().Get(root)->GetComponentsInChildren(stops, true);
  ASSERT_FALSE(stops.empty());
  for (const WallWayPoint* wp : stops) EXPECT_TRUE(wp->army.IsNull()) << wp->node().Name();
  EXPECT_TRUE(Validate({"armed"}).empty()) << Joined(Validate({"armed"}));
}

TEST_F(LevelCollect, RefusesWhatItCannotDoAndLeavesTheFile) {
  Json armed = Json::parse(kFreshLevel);
  armed["children"].push_back(Json::parse(
      R"({"name": "Armed", "instance": "asset:scratch/armed_wall", "position": [0, 0, 15]})"));
  WriteLevel("armed", armed.dump(2));
  WriteLevel(
      "bare",
      R"({"name": "Bare", "children": [{"name": "Wall", "instance": "asset:prefabs/wall_1"}]})");
  struct Case {
    const char* level;
    bool clearArmies;
    const char* error;
  } cases[] = {
      {"armed", true, "its army is set by a nested template and cannot be cleared in this file"},
      {"bare", false, "node \"Bare\": no Level component on the root"},
      {"missing", false, "cannot open"},
      {"../scene", false, "not a safe content name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    std::error_code ignored;
    bool existed = std::filesystem::exists(LevelPath(c.level), ignored);
    std::string before = existed ? ReadText(LevelPath(c.level)) : "";
    Result<std::vector<std::string>> changes = Collect(c.level, c.clearArmies);
    ASSERT_FALSE(changes.Ok());
    EXPECT_NE(changes.Error().find(c.error), std::string::npos) << changes.Error();
    if (existed) {
      EXPECT_EQ(ReadText(LevelPath(c.level)), before);
    }
  }
}

}  // namespace
}  // namespace ink::test
