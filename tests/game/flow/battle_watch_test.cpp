// The battle watch on the shipped game: paint balls in flight against the enemies that have
// appeared and the uncoloured bystanders, and the progress bar, only while a level runs.
#include <gtest/gtest.h>

#include "tests/game/flow/flow_fixture.h"

namespace ink::test {
namespace {

class BattleWatchTest : public FlowFixture {
 protected:
  // High above the start, away from everything of the level; x and z are 0 so that offsets
  // along them are exact.
  static constexpr Vec3 kSpot{0.0f, 10.0f, 0.0f};

  void Watch(Enemy& soldier) { manager->AddEnemies({Scene::RefTo(soldier)}); }
  bool Watched(const Enemy& soldier) {
    const auto& list = manager->activeEnemies;
    return std::find(list.begin(), list.end(), Scene::RefTo(soldier)) != list.end();
  }
  size_t SplashesOut() { return splashes().activeBulletsDic.Count(); }
};

TEST_F(BattleWatchTest, ABallKillsTheEnemiesWithinItsRadiusAndBurstsOnce) {
  Launch();
  Tap();
  const float r = manager->EnemyDieDistance;
  ASSERT_GT(r, 0.0f);
  struct Case {
    const char* name;
    std::vector<Vec3> balls;    // offsets from kSpot, in the order the pool lends them
    std::vector<Vec3> enemies;  // offsets from kSpot
    std::vector<bool> dead;
    std::vector<bool> flying;  // each ball afterwards
    size_t splashes;
  };
  const Case cases[] = {
      {"exactly the radius away", {{}}, {{r, 0, 0}}, {true}, {false}, 1},
      {"a little farther", {{}}, {{r + 0.01f, 0, 0}}, {false}, {true}, 0},
      {"two enemies within one radius",
       {{}},
       {{0, 0, r}, {-r / 2, 0, 0}},
       {true, true},
       {false},
       1},
      // The ball handled first (the one lent last) takes the enemy; the other flies on.
      {"one enemy within two balls' radius",
       {{}, {r, 0, 0}},
       {{r / 2, 0, 0}},
       {true},
       {true, false},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Enemy*> soldiers;
    for (Vec3 offset : c.enemies) {
      soldiers.push_back(&SoldierAt(kSpot + offset));
      Watch(*soldiers.back());
    }
    std::vector<Bullet*> thrown;
    for (Vec3 offset : c.balls) thrown.push_back(&BallAt(kSpot + offset));
    journal.clear();
    const size_t splashesBefore = SplashesOut();

    manager->ListenEnemies();
    int killed = 0;
    for (size_t i = 0; i < soldiers.size(); ++i) {
      EXPECT_EQ(soldiers[i]->isDead, c.dead[i]) << "enemy " << i;
      EXPECT_EQ(Watched(*soldiers[i]), !c.dead[i]) << "enemy " << i;
      killed += c.dead[i];
    }
    for (size_t i = 0; i < thrown.size(); ++i) {
      EXPECT_EQ(InFlight(*thrown[i]), c.flying[i]) << "ball " << i;
    }
    EXPECT_EQ(SplashesOut() - splashesBefore, c.splashes);
    EXPECT_EQ(CountOf(journal, "enemy_killed"), killed);

    manager->ListenEnemies();  // a second look finds nothing more to do
    EXPECT_EQ(CountOf(journal, "enemy_killed"), killed);
    for (Enemy* soldier : soldiers) scene.Destroy(soldier->NodeHandle());
    balls().Reset();
    splashes().Reset();
  }
}

TEST_F(BattleWatchTest, AnArmyIsWatchedFromTheMomentTheSquadReachesItsStop) {
  Launch();
  manager->DebugStartLevel(3);  // an army waits at the first wall's first stop
  std::vector<Enemy*> army;
  level()->node().GetComponentsInChildren(army, true);
  ASSERT_FALSE(army.empty());
  Tap();
  for (int i = 0; i < 5 * 60 && manager->activeEnemies.empty(); ++i) scene.Tick(kFrame);
  ASSERT_EQ(manager->activeEnemies.size(), army.size());
  for (Enemy* soldier : army) EXPECT_TRUE(Watched(*soldier));
  const Wall& wall = *scene.Get(manager->levelinfo.walls.front());
  EXPECT_EQ(squad().curWp, wall.nodes.front());

  Enemy& target = *army.front();
  Bullet& ball = BallAt(target.node().Position() + Vec3(0, 1, 0));
  manager->ListenEnemies();
  EXPECT_TRUE(target.isDead);
  EXPECT_FALSE(InFlight(ball));
  EXPECT_FALSE(Watched(target));
}

TEST_F(BattleWatchTest, OnlyAnUncolouredBystanderIsRecruitedByABall) {
  Launch();
  manager->DebugStartLevel(2);  // a level with bystanders
  Tap();
  PlayerUnit* bystander = nullptr;
  PlayerUnit* member = nullptr;
  for (Ref<PlayerUnit> ref : manager->levelinfo.units) {
    PlayerUnit* u = scene.Get(ref);
    if (u->curState == UnitState::Uncolor) bystander = u;
    if (!squad().squad.empty() && ref == squad().squad.front()) member = u;
  }
  ASSERT_NE(bystander, nullptr);
  ASSERT_NE(member, nullptr);

  Bullet& atMember = BallAt(member->node().Position());
  manager->ListenEnemies();
  EXPECT_TRUE(InFlight(atMember)) << "a squad member does not stop a ball";
  EXPECT_NE(member->curState, UnitState::MovingToSquad);
  balls().Reset();

  Bullet& atBystander = BallAt(bystander->node().Position());
  manager->ListenEnemies();
  EXPECT_EQ(bystander->curState, UnitState::MovingToSquad);
  EXPECT_FALSE(InFlight(atBystander));
  EXPECT_EQ(CountOf(journal, "unit_recruited"), 1);

  Bullet& again = BallAt(bystander->node().Position());
  manager->ListenEnemies();
  EXPECT_TRUE(InFlight(again)) << "a recruit on its way is not hit again";
  EXPECT_EQ(CountOf(journal, "unit_recruited"), 1);
}

TEST_F(BattleWatchTest, NothingIsWatchedBeforeTheFirstTapOrAfterTheOutcome) {
  Launch();
  Node& squadNode = squad().node();
  const Vec3 start = squadNode.Position();
  const Vec3 finish = scene.Get(level()->FinishPoint)->node().Position();
  squadNode.SetPosition((start + finish) * 0.5f);

  Enemy& early = SoldierAt(kSpot);
  Watch(early);
  Bullet& ball = BallAt(kSpot);
  Run(0.1f);
  EXPECT_FALSE(early.isDead) << "before the first tap";
  EXPECT_TRUE(InFlight(ball));
  EXPECT_EQ(Progress(), 0.0f);

  Tap();
  EXPECT_TRUE(early.isDead) << "the watch runs once the level has started";
  Run(0.5f);
  EXPECT_GT(Progress(), 0.3f);
  squadNode.SetPosition(start -
                        (finish - start));  // as far behind the start as the finish is ahead
  manager->ListenProgression();
  EXPECT_EQ(Progress(), 0.0f) << "an empty bar, not a negative one";
  Run(0.2f);
  const float running = Progress();

  squad().SetDieType(WinType::Win);
  balls().Reset();
  Enemy& late = SoldierAt(kSpot);
  Watch(late);
  Bullet& lateBall = BallAt(kSpot);
  squadNode.SetPosition(finish);
  Run(0.1f);
  EXPECT_FALSE(late.isDead) << "after the outcome";
  EXPECT_TRUE(InFlight(lateBall));
  EXPECT_EQ(Progress(), running);
}

TEST_F(BattleWatchTest, EnemiesOfAReplacedLevelAreNeverTouched) {
  Launch();
  manager->DebugStartLevel(int32_t(manager->levels.size()));  // a random level with an army
  std::vector<Enemy*> found;
  level()->node().GetComponentsInChildren(found, true);
  ASSERT_FALSE(found.empty());
  std::vector<Ref<Enemy>> old;
  std::vector<Vec3> stood;
  for (Enemy* e : found) {
    old.push_back(Scene::RefTo(*e));
    stood.push_back(e->node().Position());
  }
  manager->AddEnemies(old);  // as their waypoint does when the army appears

  manager->NextLevel();
  Tap();
  for (Ref<Enemy> e : old) EXPECT_EQ(scene.Get(e), nullptr);
  for (Vec3 at : stood) BallAt(at);
  journal.clear();
  manager->ListenEnemies();
  EXPECT_EQ(CountOf(journal, "enemy_killed"), 0);
}

}  // namespace
}  // namespace ink::test
