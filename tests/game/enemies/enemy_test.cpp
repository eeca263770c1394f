// The enemy soldier on the shipped template over a real navmesh: the run to its finish
// point, who closes the finish, arrival at exactly the finish distance, how it dies, and the
// angel that a restart must stop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/enemies/enemy_fixture.h"

namespace ink::test {
namespace {

class EnemyTest : public EnemyFixture {
 protected:
  bool AngelShown(const Enemy& soldier) { return Angel(soldier).ActiveSelf(); }
  // Restarts and kills the soldier until a death releases the angel.
  void DieWithAngel(Enemy& soldier) {
    for (int tries = 0; tries < 100; ++tries) {
      soldier.Reset();
      soldier.Die(kVec3Forward);
      if (AngelShown(soldier)) return;
    }
    FAIL() << "no angel in 100 deaths";
  }
};

TEST_F(EnemyTest, TheFirstSoldierAtTheFinishDancesAndLosesTheLevelOnce) {
  // Nearest first, each straight up its own lane to its own point.
  std::vector<Enemy*> soldiers;
  for (int i = 0; i < 3; ++i) {
    Enemy& soldier = Soldier({1.5f * float(i - 1), 0.0f, 8.0f - 4.0f * float(i)});
    soldier.followingPoint = finish->playersPoints[size_t(i)];
    soldiers.push_back(&soldier);
  }
  struct Case {
    bool squadFirst;
    int losses;
  };
  // The second round is a restart of the same soldiers.
  for (Case c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.squadFirst ? "the squad got there first" : "the enemies got there first");
    losses = 0;
    finish->Reset();
    for (Enemy* soldier : soldiers) {
      soldier->Reset();
      soldier->StartMove();
    }
    if (c.squadFirst) finish->OnWayPointCome();

    std::vector<size_t> arrivals;
    for (int frame = 0; frame < 600 && arrivals.size() < soldiers.size(); ++frame) {
      scene.Tick(kFrame);
      for (size_t i = 0; i < soldiers.size(); ++i) {
        if (soldiers[i]->finished &&
            std::find(arrivals.begin(), arrivals.end(), i) == arrivals.end())
          arrivals.push_back(i);
      }
    }
    EXPECT_EQ(arrivals, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(losses, c.losses);
    for (size_t i = 0; i < soldiers.size(); ++i) {
      bool dances = !c.squadFirst && i == 0;
      EXPECT_EQ(Playing(*soldiers[i]), dances ? "Dance" : "Run") << i;
      EXPECT_LE(DistanceToPoint(*soldiers[i]), soldiers[i]->FinishDistance) << i;
    }
    // With the finish open again, a soldier that told it once does not tell it again.
    finish->isFinished = false;
    Run(0.5f);
    EXPECT_EQ(losses, c.losses);
    EXPECT_FALSE(finish->isFinished);
  }
}

TEST_F(EnemyTest, ExactlyTheFinishDistanceAwayCountsAsArrived) {
  struct Case {
    bool justOutside;
    bool arrives;
  };
  for (Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.justOutside ? "a hair further" : "exactly");
    losses = 0;
    finish->Reset();
    // Not started: its agent is off, so it stands exactly where it is put.
    Enemy& soldier = Soldier({0.3f, 0.0f, kFinishZ - 0.1f});
    soldier.followingPoint = finish->playersPoints[1];
    float distance = DistanceToPoint(soldier);
    soldier.FinishDistance = c.justOutside ? std::nextafter(distance, 0.0f) : distance;
    scene.Tick(kFrame);
    EXPECT_EQ(soldier.node().Position(), Vec3(0.3f, 0.0f, kFinishZ - 0.1f));
    EXPECT_EQ(soldier.finished, c.arrives);
    EXPECT_EQ(losses, c.arrives ? 1 : 0);
    EXPECT_EQ(Playing(soldier), c.arrives ? "Dance" : "EnemyIdle");
    scene.Destroy(soldier.NodeHandle());
  }
}

TEST_F(EnemyTest, ASoldierKilledAFrameShortOfItsPointNeverArrives) {
  Enemy& soldier = Soldier({0.0f, 0.0f, 8.0f});
  soldier.followingPoint = finish->playersPoints[1];
  soldier.StartMove();
  const float frameRun = soldier.speed * kFrame;
  for (int frame = 0; frame < 600 && DistanceToPoint(soldier) > soldier.FinishDistance + frameRun;
       ++frame) {
    scene.Tick(kFrame);
  }
  ASSERT_GT(DistanceToPoint(soldier), soldier.FinishDistance);
  ASSERT_LE(DistanceToPoint(soldier), soldier.FinishDistance + frameRun);
  soldier.Die(kVec3Forward);
  Vec3 fellAt = soldier.node().Position();
  EXPECT_FALSE(scene.Get(soldier.agent)->Enabled());
  EXPECT_FALSE(scene.Get(soldier.col)->Enabled());
  Run(1.0f);
  EXPECT_EQ(soldier.node().Position(), fellAt) << "its agent no longer moves it";
  // Even lying on its point the dead do not arrive.
  soldier.node().SetPosition(PointOf(soldier));
  Run(0.2f);
  EXPECT_FALSE(soldier.finished);
  EXPECT_FALSE(finish->isFinished);
  EXPECT_EQ(losses, 0);
}

TEST_F(EnemyTest, ThreeDeathsInTenReleaseTheAngelTheRestAreThrownSidewaysAndUp) {
  Enemy& soldier = Soldier({0.0f, 0.0f, 0.0f});
  const RigidBody& pelvis = *scene.Get(soldier.rb);
  const float sideways = soldier.pushForce / pelvis.mass;
  ASSERT_GT(sideways, 0.0f);
  constexpr int kDeaths = 2000;
  int angels = 0, left = 0, right = 0;
  for (int i = 0; i < kDeaths; ++i) {
    soldier.Reset();
    ASSERT_FALSE(AngelShown(soldier));
    // The paint's direction does not steer the push.
    soldier.Die(kVec3Forward);
    ASSERT_TRUE(soldier.isDead);
    Vec3 v = pelvis.Velocity();
    if (AngelShown(soldier)) {
      ++angels;
      ASSERT_EQ(v, Vec3(0.0f)) << "no push with the angel";
      ASSERT_EQ(Angel(soldier).LocalPosition(), soldier.angelStartPose);
      ASSERT_TRUE(scene.Get(soldier.angelBlast)->IsPlaying());
      continue;
    }
    (v.x < 0.0f ? left : right)++;
    ASSERT_NEAR(std::abs(v.x), sideways, 1e-3f);
    ASSERT_NEAR(v.y, 2.0f * sideways, 1e-3f);
    ASSERT_NEAR(v.z, 0.0f, 1e-3f);
  }
  EXPECT_NEAR(angels / double(kDeaths), 0.30, 0.03);
  EXPECT_NEAR(left / double(kDeaths), 0.42, 0.03);
  EXPECT_NEAR(right / double(kDeaths), 0.28, 0.03);

  // A second death of the dead changes nothing.
  soldier.Reset();
  soldier.Die(kVec3Forward);
  bool angel = AngelShown(soldier);
  Vec3 v = pelvis.Velocity();
  soldier.Die(kVec3Forward);
  EXPECT_EQ(AngelShown(soldier), angel);
  EXPECT_EQ(pelvis.Velocity(), v);
}

TEST_F(EnemyTest, ARestartStopsTheRisingAngelAndItsEndNeverRuns) {
  Enemy& soldier = Soldier({0.0f, 0.0f, 0.0f});
  Node& angel = Angel(soldier);
  const Vec3 start = soldier.angelStartPose;
  EXPECT_FALSE(angel.ActiveSelf());
  DieWithAngel(soldier);
  TweenHandle firstRise = soldier.angelTween;
  Run(1.0f);
  EXPECT_GT(angel.LocalPosition().y, start.y + 0.1f);

  soldier.Reset();
  EXPECT_FALSE(angel.ActiveSelf());
  EXPECT_EQ(angel.LocalPosition(), start);
  EXPECT_FALSE(Tweens::Of(scene).IsActive(firstRise));
  Run(0.5f);
  EXPECT_EQ(angel.LocalPosition(), start);

  // A new rise at once: the first one's end, due in 3.5 s, must not cut it short.
  DieWithAngel(soldier);
  Run(4.5f);
  EXPECT_TRUE(angel.ActiveSelf());
  EXPECT_LT(angel.LocalPosition().y, Enemy::kAngelRiseHeight);
  Run(1.0f);
  EXPECT_FALSE(angel.ActiveSelf()) << "its own end hides it";
  EXPECT_FLOAT_EQ(angel.LocalPosition().y, Enemy::kAngelRiseHeight);
}

// A body lies a few seconds, fades out, and is then out of the world: not drawn, and no ray
// meets it. A restart brings the soldier back whole, and it can fall again.
TEST_F(EnemyTest, AFallenBodyFadesOutThenLeavesTheWorldUntilARestart) {
  Enemy& soldier = Soldier({0.0f, 0.0f, 0.0f});
  BodyPartRenderer& body = *soldier.node().GetComponentInChildren<BodyPartRenderer>(true);
  auto rayMeetsBody = [&] {
    return RayFromAboveMeets(scene.Get(soldier.rb)->node().Position(), soldier.node().Ref());
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    soldier.Die(kVec3Forward);
    Run(1.0f);
    EXPECT_TRUE(rayMeetsBody());
    EXPECT_EQ(body.CurrentMaterial(0).color.a, 1.0f);
    Run(Enemy::kCorpseTime - 1.0f + Enemy::kCorpseFadeTime * 0.5f);
    const float alpha = body.CurrentMaterial(0).color.a;
    EXPECT_GT(alpha, 0.2f);
    EXPECT_LT(alpha, 0.8f);
    EXPECT_TRUE(rayMeetsBody()) << "still there while it fades";
    Run(Enemy::kCorpseFadeTime);
    EXPECT_TRUE(soldier.CorpseGone());
    EXPECT_FALSE(body.IsLive());
    EXPECT_FALSE(rayMeetsBody());

    soldier.Reset();
    EXPECT_FALSE(soldier.CorpseGone());
    EXPECT_TRUE(body.IsLive());
    EXPECT_EQ(body.CurrentMaterial(0).color.a, 1.0f);
  }
}

}  // namespace
}  // namespace ink::test
