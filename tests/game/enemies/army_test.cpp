// Enemy groups and their containers on the shipped templates: soldiers listed in group
// order, a container hidden from level start until its stop is reached, released through
// the stop with the level manager's hook, and hidden and reset again on a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/walls/wall_way_point.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace ink::test {
namespace {

class ArmyTest : public EnemyFixture {
 protected:
  std::vector<Vec3> Positions(const std::vector<Ref<Enemy>>& soldiers) {
    std::vector<Vec3> out;
    for (Ref<Enemy> s : soldiers) out.push_back(scene.Get(s)->node().Position());
    return out;
  }
};

TEST_F(ArmyTest, GroupsOfThreeAndTwoGiveFiveSoldiersInOrder) {
  NodeRef root = Spawn("prefabs/army_squad");
  ArmyContainer& container = *Get<ArmyContainer>(root);
  ASSERT_EQ(container.army.size(), 2u);
  std::vector<Ref<Enemy>> expected;
  for (const char* path :
       {"Front/Soldier0", "Front/Soldier1", "Front/Soldier2", "Back/Soldier0", "Back/Soldier1"}) {
    expected.push_back(Scene::RefTo(Get<Enemy>(root, path)));
  }
  EXPECT_EQ(container.GetAllEnemies(), expected);
  EXPECT_EQ(container.GetEnemyCount(), 5);

  container.Init({}, green, Scene::RefTo(*finish));
  scene.Get(expected[1])->Die(kVec3Forward);
  EXPECT_EQ(container.GetAllEnemies(), expected) << "the dead are listed too";
  // Rebuilt from the hierarchy, the hidden container's groups included.
  std::vector<Ref<Army>> configured = container.army;
  container.army.clear();
  container.GetAllArmies();
  EXPECT_EQ(container.army, configured);

  // Every soldier faces the finish point it picked.
  container.SetLookRotation();
  for (Ref<Enemy> ref : expected) {
    Enemy& soldier = *scene.Get(ref);
    Vec3 toPoint = glm::normalize(PointOf(soldier) - soldier.node().Position());
    EXPECT_GT(glm::dot(soldier.node().Forward(), toPoint), 0.999f);
    EXPECT_NE(std::find(finish->playersPoints.begin(), finish->playersPoints.end(),
                        soldier.followingPoint),
              finish->playersPoints.end());
  }
}

TEST_F(ArmyTest, AnEmptyContainerShowsAndHidesWithNothingToRelease) {
  ArmyContainer& container = *Get<ArmyContainer>(
      SpawnText("empty_army", R"({"name": "Empty", "components": [{"type": "ArmyContainer"}]})"));
  container.Init({}, green, Scene::RefTo(*finish));
  EXPECT_FALSE(container.node().ActiveSelf());
  container.StartMove();
  EXPECT_TRUE(container.node().ActiveSelf());
  EXPECT_TRUE(container.GetAllEnemies().empty());
  EXPECT_EQ(container.GetEnemyCount(), 0);
  container.Reset();
  EXPECT_FALSE(container.node().ActiveSelf());
}

TEST_F(ArmyTest, AStopReleasesItsArmyWhenReachedAndARestartPutsItBack) {
  NodeRef stopNode = SpawnText("stop", R"({"name": "Stop", "position": [0, 0, 2],
    "components": [{"type": "WallWayPoint", "timedelayTime": 0.5, "army": "#army"}],
    "children": [{"id": "army", "name": "Army", "instance": "asset:prefabs/army_squad",
                  "position": [0, 0, 1]}]})");
  WallWayPoint& stop = *Get<WallWayPoint>(stopNode);
  std::vector<std::vector<Ref<Enemy>>> appeared;
  SessionInfo info(
      green, green, {},
      [&](const std::vector<Ref<Enemy>>& enemies) { appeared.push_back(enemies); },
      Scene::RefTo(*finish));
  stop.Init(0, true, info, {});
  StopArmy& container = *scene.Get(stop.army);
  const std::vector<Ref<Enemy>> soldiers = container.GetAllEnemies();
  ASSERT_EQ(soldiers.size(), 5u);
  const std::vector<Vec3> start = Positions(soldiers);
  for (Ref<Enemy> ref : soldiers) {
    Enemy& soldier = *scene.Get(ref);
    EXPECT_EQ(soldier.finish, Scene::RefTo(*finish));
    EXPECT_EQ(soldier.levelColorInfo.colorMat, green.colorMat);
    EXPECT_FALSE(soldier.followingPoint.IsNull());
  }

  // Hidden until the squad arrives: nobody runs.
  EXPECT_FALSE(container.node().ActiveSelf());
  Run(1.0f);
  EXPECT_EQ(Positions(soldiers), start);
  EXPECT_EQ(navigation.CrowdCount(), 0);
  EXPECT_TRUE(appeared.empty());

  stop.OnWayPointCome();
  EXPECT_TRUE(container.node().ActiveSelf());
  ASSERT_EQ(appeared.size(), 1u);
  EXPECT_EQ(appeared[0], soldiers);
  EXPECT_EQ(navigation.CrowdCount(), 5);
  for (Ref<Enemy> ref : soldiers) EXPECT_EQ(Playing(*scene.Get(ref)), "Run");
  Run(1.0f);
  std::vector<Vec3> running = Positions(soldiers);
  for (size_t i = 0; i < soldiers.size(); ++i) {
    EXPECT_GT(running[i].z, start[i].z + 1.5f) << i << ": runs for the finish";
  }
  scene.Get(soldiers[3])->Die(kVec3Forward);
  Run(0.5f);

  stop.Reset();
  EXPECT_FALSE(container.node().ActiveSelf());
  EXPECT_EQ(navigation.CrowdCount(), 0);
  EXPECT_EQ(Positions(soldiers), start);
  for (Ref<Enemy> ref : soldiers) {
    Enemy& soldier = *scene.Get(ref);
    EXPECT_FALSE(soldier.isDead);
    EXPECT_FALSE(scene.Get(soldier.agent)->Enabled());
    EXPECT_TRUE(scene.Get(soldier.col)->Enabled());
    EXPECT_FALSE(NodeAt(soldier.mainBone).ActiveSelf());
    EXPECT_TRUE(scene.Get(soldier.anim)->Enabled());
  }
  Run(1.0f);
  EXPECT_EQ(Positions(soldiers), start);
  EXPECT_EQ(appeared.size(), 1u);
}

// After a restart the hidden soldiers of an earlier attempt can still be hit; one killed
// while hidden must lie still, out of the crowd, when its stop is reached again.
TEST_F(ArmyTest, ASoldierKilledWhileHiddenStaysDownWhenItsArmyAppears) {
  NodeRef root = Spawn("prefabs/army_pair");
  ArmyContainer& container = *Get<ArmyContainer>(root);
  container.Init({}, green, Scene::RefTo(*finish));
  container.StartMove();
  Run(0.5f);  // the first attempt: both run and get a destination
  container.Reset();
  const std::vector<Ref<Enemy>> soldiers = container.GetAllEnemies();
  Enemy& fallen = *scene.Get(soldiers[0]);
  fallen.Die(kVec3Forward);
  const Vec3 lay = fallen.node().Position();

  container.StartMove();
  EXPECT_FALSE(scene.Get(fallen.agent)->Enabled());
  EXPECT_EQ(navigation.CrowdCount(), 1) << "only the living one runs";
  Run(1.0f);
  EXPECT_EQ(fallen.node().Position(), lay);
  EXPECT_GT(scene.Get(soldiers[1])->node().Position().z, lay.z + 1.5f);
}

}  // namespace
}  // namespace ink::test
