// A level's route, its wall order, its authoring lists and its decoration, on small levels
// built from the shipped walls, floors, characters and finish; and the binding of a shipped
// level's characters to the squad's slots.
#include "game/flow/level.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/enemies/army_container.h"
#include "game/walls/wall.h"
#include "platform/paint/floor_canvas.h"
#include "tests/game/flow/flow_fixture.h"

namespace ink::test {
namespace {

// Builds small levels from JSON text and calls Level directly, with no LevelManager and no frames
// run, so each change comes from the call just made. The order is Build, then Init with the
// fixture's palette, then the route or event calls; Reset returns an initialised level to its
// start. The sorting and collecting tests skip Init, because they work on the node tree alone.
// ShippedLevelTest at the end uses the whole game instead, since the slots it checks belong to the
// squad.
class LevelTest : public GameFixture {
 protected:
  LevelTest() {
    const Rgba colours[] = {
        {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 0.5f, 0, 1}};
    for (int c = 0; c < 5; ++c)
      palette[ColorState(c)] = MakeColor(ColorState(c), colours[c], {}, {});
  }

  Level& Build(const std::string& json) {
    Level* level = Get<Level>(SpawnText("level", json));
    EXPECT_NE(level, nullptr);
    return *level;
  }
  LevelInfo Init(Level& level) {
    return level.Init({1, 2, 3, 4}, palette, SessionInfo(), [] {});
  }
  // The route's own log lines, in order.
  static std::vector<std::string> RouteLines(const LogCapture& capture) {
    std::vector<std::string> lines;
    for (const LogLine& line : capture.Lines()) {
      // The wall lines end in a number and are matched by prefix; the spelling must stay equal to
      // what Level logs. Other log lines are dropped.
      if (line.text == "NEXT WP" || line.text.starts_with("NExtWall")) lines.push_back(line.text);
    }
    return lines;
  }
  // Resolving to the Component base lets a stop be compared by address with the finish, whatever
  // type the finish's own reference has.
  const Component* Stop(Ref<WallWayPoint> ref) { return scene.Get(ref); }
  // A reference that no longer resolves becomes "-", so the list keeps its length and order.
  template <class T>
  std::vector<std::string> Names(const std::vector<Ref<T>>& refs) {
    std::vector<std::string> names;
    for (Ref<T> ref : refs) names.push_back(scene.Get(ref) ? scene.Get(ref)->node().Name() : "-");
    return names;
  }

  std::map<ColorState, ColorInfo> palette;
};

TEST_F(LevelTest, TheRouteRunsEveryStopOfEachWallInTurnThenTheFinishAndAResetRewindsIt) {
  Level& level = Build(R"({"name": "Level",
    "components": [{"type": "Level", "walls": ["#a", "#b"], "LevelState": "GREEN",
                    "playerStartPose": "#start", "FinishPoint": "#finish"}],
    "children": [{"name": "Start", "id": "start"},
      {"name": "A", "id": "a", "instance": "asset:prefabs/wall_2", "position": [0, 0, 5]},
      {"name": "B", "id": "b", "instance": "asset:prefabs/wall_1", "position": [0, 0, 10]},
      {"name": "Finish", "id": "finish", "instance": "asset:prefabs/finish",
       "position": [0, 0, 20]}]})");
  LevelInfo info = Init(level);
  ASSERT_EQ(info.walls.size(), 2u);
  const Wall& a = *scene.Get(info.walls[0]);
  const Wall& b = *scene.Get(info.walls[1]);
  // wall_2 supplies two stops and wall_1 one; the steps below index them, so a changed prefab has
  // to stop the test here.
  ASSERT_EQ(a.nodes.size(), 2u);
  ASSERT_EQ(b.nodes.size(), 1u);
  const Component* finish = scene.Get(level.FinishPoint);
  LogCapture logged(scene.log());
  // The same walk runs twice. The Reset at the end of the first pass must bring back the state
  // that Init left, or the second pass would not begin at the first stop of wall A.
  for (const char* pass : {"after Init", "after Reset"}) {
    SCOPED_TRACE(pass);
    logged.Clear();
    EXPECT_EQ(Stop(level.GetNextWallWaypoint()), Stop(a.nodes[0]));
    EXPECT_EQ(level.GetCurWallInfo(), a.state);
    EXPECT_EQ(Stop(level.GetNextWallWaypoint()), Stop(a.nodes[1]));
    EXPECT_EQ(Stop(level.GetNextWallWaypoint()), Stop(b.nodes[0]));
    EXPECT_EQ(level.GetCurWallInfo(), b.state);
    EXPECT_EQ(Stop(level.GetNextWallWaypoint()), finish);
    // Four calls give five lines, so lines and calls do not pair up one to one; the list fixes
    // their text and order for the whole walk.
    EXPECT_EQ(RouteLines(logged), (std::vector<std::string>{"NEXT WP", "NEXT WP", "NExtWall0",
                                                            "NExtWall1", "NExtWall0"}));
    level.Reset();
  }
}

TEST_F(LevelTest, ALevelWithoutWallsHandsOutTheFinishEveryTime) {
  Level& level = Build(R"({"name": "Level",
    "components": [{"type": "Level", "walls": [], "playerStartPose": "#start",
                    "FinishPoint": "#finish"}],
    "children": [{"name": "Start", "id": "start"},
      {"name": "Finish", "id": "finish", "instance": "asset:prefabs/finish",
       "position": [0, 0, 12]}]})");
  EXPECT_TRUE(Init(level).walls.empty());
  // Start has no position of its own and so stands at the origin, with the finish at z 12.
  EXPECT_FLOAT_EQ(level.GetLevelDistance(), 12.0f);
  LogCapture logged(scene.log());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Stop(level.GetNextWallWaypoint()), scene.Get(level.FinishPoint));
  }
  EXPECT_TRUE(RouteLines(logged).empty());
}

TEST_F(LevelTest, WallsSortByWorldZWithMissingWallsLast) {
  NodeRef root = SpawnText("walls", R"({"name": "Walls", "children": [
      {"name": "Raised", "position": [0, 0, 4],
       "children": [{"name": "W5", "instance": "asset:prefabs/wall_1", "position": [0, 0, 1]}]},
      {"name": "W2", "instance": "asset:prefabs/wall_1", "position": [0, 0, 2]},
      {"name": "Gone", "instance": "asset:prefabs/wall_1"}]})");
  // The references are taken before the destruction, because a destroyed node can no longer be
  // looked up by path.
  Ref<Wall> w5 = Scene::RefTo(Get<Wall>(root, "Raised/W5"));
  Ref<Wall> w2 = Scene::RefTo(Get<Wall>(root, "W2"));
  Ref<Wall> gone = Scene::RefTo(Get<Wall>(root, "Gone"));
  scene.Destroy(NodeAt(root, "Gone").Ref());
  ASSERT_EQ(scene.Get(gone), nullptr);

  Level::Comp comp{&scene};
  std::vector<Ref<Wall>> walls = {w5, gone, w2};
  std::sort(walls.begin(), walls.end(),
            [&](Ref<Wall> x, Ref<Wall> y) { return comp.Compare(x, y) < 0; });
  // W5 has local z 1 but world z 4 + 1 = 5, so sorting by local position would put it before W2 at
  // 2.
  EXPECT_EQ(walls, (std::vector<Ref<Wall>>{w2, w5, gone}));
  // Two missing walls must compare equal: std::sort needs a consistent order, and each coming
  // before the other would break it.
  EXPECT_EQ(comp.Compare(gone, Ref<Wall>{}), 0);
  EXPECT_EQ(comp.Compare(w2, w2), 0);
}

TEST_F(LevelTest, TheAuthoringListsTakeWhatIsActiveBelowTheLevel) {
  NodeRef root = SpawnText("level", R"({"name": "Level",
    "components": [{"type": "Level"}],
    "children": [
      {"name": "W12", "instance": "asset:prefabs/wall_1", "position": [0, 0, 12]},
      {"name": "Group", "position": [0, 0, 2], "children": [
        {"name": "W3", "instance": "asset:prefabs/wall_1", "position": [0, 0, 1]},
        {"name": "U1", "instance": "asset:prefabs/squad_unit"}]},
      {"name": "Hidden", "active": false, "children": [
        {"name": "W1", "instance": "asset:prefabs/wall_1"},
        {"name": "F9", "instance": "asset:prefabs/paint_floor"},
        {"name": "U9", "instance": "asset:prefabs/squad_unit"}]},
      {"name": "U0", "instance": "asset:prefabs/squad_unit", "position": [3, 0, 0]},
      {"name": "W7", "instance": "asset:prefabs/wall_2", "position": [0, 0, 7]},
      {"name": "F0", "instance": "asset:prefabs/paint_floor", "position": [0, 0, 20]},
      {"name": "Army", "instance": "asset:prefabs/army_pair", "position": [0, 0, 30]}]})");
  Level& level = *Get<Level>(root);
  level.CollectAllWalls();
  level.CollectAllFloors();
  level.CollectUnits();
  // W3 stands at world z 2 + 1 = 3, so the walls come out as 3, 7, 12 although W12 is listed
  // first. Units keep tree order: U1 at z 2 comes before U0 at z 0. Nothing under Hidden is taken,
  // even though its children are not switched off themselves.
  EXPECT_EQ(Names(level.walls), (std::vector<std::string>{"W3", "W7", "W12"}));
  EXPECT_EQ(Names(level.inkFloors), (std::vector<std::string>{"F0"}));
  EXPECT_EQ(Names(level.units), (std::vector<std::string>{"U1", "U0"}));

  Ref<ArmyContainer> army = Scene::RefTo(Get<ArmyContainer>(root, "Army"));
  // Gives each stop an army by hand, so that ClearArmies has something to remove.
  for (Ref<Wall> w : level.walls) {
    for (Ref<WallWayPoint> p : scene.Get(w)->nodes) scene.Get(p)->army = army;
  }
  level.ClearArmies();
  for (Ref<Wall> w : level.walls) {
    for (Ref<WallWayPoint> p : scene.Get(w)->nodes) EXPECT_TRUE(scene.Get(p)->army.IsNull());
  }
  level.CollectAllWalls();
  EXPECT_EQ(level.walls.size(), 3u) << "a second collection replaces the list";
}

TEST_F(LevelTest, DecorationStaysHiddenUntilAStartMoveEventShowsIt) {
  Level& level = Build(R"({"name": "Level",
    "components": [{"type": "Level", "playerStartPose": "#start", "FinishPoint": "#finish",
                    "levelEnv": "#env",
                    "onLevelStartMoveEvents": [[{"target": "#env", "action": "AppearOnStart"}]]},
                   {"type": "LevelEnviroment", "id": "env", "appearedObjects": ["#tree", "#lamp"]}],
    "children": [{"name": "Start", "id": "start"},
      {"name": "Finish", "id": "finish", "instance": "asset:prefabs/finish"},
      {"name": "Tree", "id": "tree"}, {"name": "Lamp", "id": "lamp"}]})");
  Node& tree = NodeAt(level.NodeHandle(), "Tree");
  Node& lamp = NodeAt(level.NodeHandle(), "Lamp");
  // Both nodes are active as built, so it is Init that hides them.
  Init(level);
  EXPECT_FALSE(tree.ActiveSelf());
  EXPECT_FALSE(lamp.ActiveSelf());
  // The event configured in the JSON calls AppearOnStart on the env component, which shows the
  // objects in its list.
  level.OnStartMove();
  EXPECT_TRUE(tree.ActiveSelf());
  EXPECT_TRUE(lamp.ActiveSelf());
  level.Reset();
  EXPECT_FALSE(tree.ActiveSelf());
  EXPECT_FALSE(lamp.ActiveSelf());
}

class ShippedLevelTest : public FlowFixture {};

TEST_F(ShippedLevelTest, EachCharacterTakesTheSlotOfItsIndexInTheLevelColour) {
  Launch();
  manager->DebugStartLevel(6);  // five characters
  const std::vector<Ref<PlayerUnit>>& units = level()->units;
  // With a single character, a mix-up of indices could not show.
  ASSERT_GE(units.size(), 2u);
  for (size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(i);
    const PlayerUnit& unit = *scene.Get(units[i]);
    EXPECT_EQ(unit.target, squad().unitPoses[i]);
    EXPECT_EQ(unit.colorInfo.color, manager->curState.color);
  }
  EXPECT_TRUE(scene.Get(level()->FinishPoint)->isFinish);
}

}  // namespace
}  // namespace ink::test
