// Paint balls in flight on the real physics: the lifetime that brings a missed ball home,
// the one step of force that launches it from rest, and its first contact, which splashes,
// reports and ends the flight.
#include "game/cannon/bullet.h"

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "tests/game/cannon/cannon_fixture.h"

namespace ink::test {
namespace {

// Fires balls from the fixture's pool under real physics and follows each one to its end: lifetime
// over, contact, or an early return by hand. The hits land in the fixture's wallHits and
// groundHits lists, while the pools show whether the ball came home and a splash went out. A test
// lends a ball, places it and only then calls FireBullet. Later tests swap in a splash pool with
// nothing to lend and check that a level colour reaches the pooled objects.
class BulletTest : public CannonFixture {
 protected:
  // Frames until the first ground report, at most `seconds` of them.
  void RunUntilHit(float seconds) {
    // Rounding keeps a float quotient just under a whole number from costing a frame. The count
    // also bounds the wait, so a ball that never hits fails the caller's checks instead of looping
    // forever.
    for (long i = std::lround(seconds / kFrame); i > 0 && groundHits.empty(); --i) {
      scene.Tick(kFrame);
    }
  }
};

TEST_F(BulletTest, BallThatTouchesNothingComesHomeAndFiresAgainFromRest) {
  Bullet* ball = Lend();
  ASSERT_NE(ball, nullptr);
  EXPECT_FLOAT_EQ(ball->lifeTime, 2.5f);
  ball->node().SetPosition({0.0f, 100.0f, 0.0f});
  ball->FireBullet({0.0f, 0.0f, 50.0f});
  // Stops just short of the 2.5 s lifetime: about 0.05 s is left on curLifeTime, which counts
  // down. The next 0.1 s carries it past zero and sends the ball home.
  Run(2.45f);
  EXPECT_TRUE(balls->activeBulletsDic.Contains(ball->NodeHandle()));
  EXPECT_LT(ball->curLifeTime, 0.1f);
  Run(0.1f);
  EXPECT_TRUE(IsFree(*ball, *balls));
  EXPECT_TRUE(wallHits.empty() && groundHits.empty());
  EXPECT_EQ(balls->pool.back(), Scene::RefTo(*ball));

  // FIFO: the ball comes round again after the three that were free before it.
  Bullet* again = nullptr;
  // Three balls are queued ahead, so the fourth Lend brings this one back; the bound ends the loop
  // if it never turns up.
  for (int i = 0; i < kPoolCount && again != ball; ++i) again = Lend();
  ASSERT_EQ(again, ball);
  EXPECT_FLOAT_EQ(ball->curLifeTime, ball->lifeTime);

  auto* body = Get<RigidBody>(ball->NodeHandle());
  // A leftover velocity that FireBullet has to clear: if any of it survived, the result below
  // would be off by that much.
  body->SetVelocity({7.0f, 3.0f, -2.0f});
  const Vec3 dir{1.0f, 2.0f, 30.0f};
  ball->FireBullet(dir);
  EXPECT_EQ(ball->fireDir, dir);
  scene.Tick(Time::kFixedDeltaTime);  // exactly one fixed step
  // The force acts for a single step, so it adds dir * dt / mass, and gravity adds its own g * dt
  // in the same step.
  Vec3 expected = dir * Time::kFixedDeltaTime / body->mass +
                  Physics::Of(scene).Gravity() * Time::kFixedDeltaTime;
  Vec3 v = body->Velocity();
  EXPECT_NEAR(v.x, expected.x, 1e-4f);
  EXPECT_NEAR(v.y, expected.y, 1e-4f);
  EXPECT_NEAR(v.z, expected.z, 1e-4f);
}

TEST_F(BulletTest, WallContactSplashesReportsBothHitsOnceAndReturns) {
  NodeRef wall = MakeWall(5.0f);
  Bullet* ball = Lend();
  ball->node().SetPosition({0.0f, 1.0f, 0.0f});
  const Vec3 dir{0.0f, 0.0f, 100.0f};  // 20 m/s
  ball->FireBullet(dir);
  RunUntilHit(1.0f);
  scene.Tick(kFrame);  // the splash bursts on its first frame out
  ASSERT_EQ(wallHits.size(), 1u);
  EXPECT_EQ(wallHits[0], wall);
  ASSERT_EQ(groundHits.size(), 1u);
  EXPECT_EQ(groundHits[0].node, wall);
  // The report carries the vector given to FireBullet, not the ball's velocity at impact.
  EXPECT_EQ(groundHits[0].dir, dir);
  EXPECT_TRUE(IsFree(*ball, *balls));

  ASSERT_EQ(splashes->activeBulletsDic.Count(), 1u);
  auto* splash = scene.Get(splashes->activeBulletsDic.Entries()[0].value);
  Vec3 at = splash->node().Position();
  EXPECT_NEAR(at.z, groundHits[0].ballPosition.z, 1e-4f);
  // 5 - 0.25 - 0.15 puts the ball's centre at z = 4.6 on contact; the tolerance allows for where a
  // step happens to end.
  EXPECT_NEAR(at.z, 5.0f - 0.25f - 0.15f, 0.05f);  // the ball's front on the wall's face
  auto* emitter = Get<ParticleEmitter>(splash->NodeHandle(), "Burst");
  ASSERT_NE(emitter, nullptr);
  EXPECT_FALSE(emitter->Particles().empty());
  // Half a second more would reveal a second report from the same contact.
  Run(0.5f);
  EXPECT_EQ(wallHits.size(), 1u);
  EXPECT_EQ(groundHits.size(), 1u);
}

TEST_F(BulletTest, UntaggedBodyIsAGroundHitOnly) {
  // Same place and shot as the wall test; the tag alone keeps this hit out of wallHits.
  NodeRef crate = MakeWall(5.0f, "Untagged");
  Bullet* ball = Lend();
  ball->node().SetPosition({0.0f, 1.0f, 0.0f});
  ball->FireBullet({0.0f, 0.0f, 100.0f});
  Run(1.0f);
  EXPECT_TRUE(wallHits.empty());
  ASSERT_EQ(groundHits.size(), 1u);
  EXPECT_EQ(groundHits[0].node, crate);
}

TEST_F(BulletTest, BallEndedEarlyLeavesOneSplashAndReportsNothing) {
  MakeWall(5.0f);
  Bullet* ball = Lend();
  ball->node().SetPosition({0.0f, 1.0f, 0.0f});
  ball->FireBullet({0.0f, 0.0f, 100.0f});
  // At 20 m/s the ball has gone about 1 m, well short of the wall, so no contact can have made a
  // splash yet.
  Run(0.05f);
  const Vec3 endedAt = ball->node().Position();
  // Splash comes before the return because it appears where the ball is; SetToPull must then add
  // no second one.
  ball->Splash();
  ball->SetToPull();
  ASSERT_EQ(splashes->activeBulletsDic.Count(), 1u);
  EXPECT_EQ(scene.Get(splashes->activeBulletsDic.Entries().front().key)->Position(), endedAt);
  EXPECT_TRUE(IsFree(*ball, *balls));
  EXPECT_EQ(balls->pool.back(), Scene::RefTo(*ball));
  EXPECT_FLOAT_EQ(ball->curLifeTime, ball->lifeTime);
  // Long enough for the splash's 1 s to run out, and for the ball to have reached the wall had it
  // still been flying.
  Run(1.2f);
  EXPECT_EQ(splashes->activeBulletsDic.Count(), 0u);  // its own lifetime of 1 s is over
  EXPECT_EQ(splashes->pool.size(), size_t(kPoolCount));
  EXPECT_TRUE(wallHits.empty() && groundHits.empty());
}

TEST_F(BulletTest, SplashFromAnEmptyPoolIsSkipped) {
  NodeRef empty = SpawnText("empty_pool", R"({"name": "Empty", "children": [
    {"name": "Holder", "id": "holder", "active": false}],
    "components": [{"type": "ParticlePool", "poolCount": 0, "parent": "#holder",
      "autoDestructablePrefab": "asset:prefabs/paint_splash"}]})");
  auto* none = Get<ParticlePool>(empty);
  EXPECT_EQ(none->GetFromPool(), nullptr);
  // Replaces the balls' source of splashes with one that yields null. The ball must still report
  // its hit and go home without a splash.
  balls->InitGetSplash([none] { return none->GetFromPool(); });
  MakeWall(5.0f);
  Bullet* ball = Lend();
  ball->node().SetPosition({0.0f, 1.0f, 0.0f});
  ball->FireBullet({0.0f, 0.0f, 100.0f});
  Run(1.0f);
  EXPECT_EQ(wallHits.size(), 1u);
  EXPECT_TRUE(IsFree(*ball, *balls));
}

TEST_F(BulletTest, LevelColourReachesBallMeshesAndSplashEmitters) {
  ColorInfo pink =
      MakeColor(ColorState::PINK, {1, 0.4f, 0.7f, 1}, {0.5f, 0, 0.2f, 1}, {0.9f, 0.1f, 0.6f, 1});
  balls->SetBulletState(pink);
  splashes->SetBulletState(pink);
  // Nothing has been lent, so walking the free queue reaches the pool's whole stock.
  for (Ref<AutoDestructable> ref : balls->pool) {
    auto* ball = dynamic_cast<Bullet*>(scene.Get(ref));
    EXPECT_EQ(ball->colorInfo.color, ColorState::PINK);
    EXPECT_EQ(Get<MeshRenderer>(ball->NodeHandle())->SharedMaterial(0), pink.colorMat);
  }
  for (Ref<AutoDestructable> ref : splashes->pool) {
    auto* emitter = Get<ParticleEmitter>(scene.Get(ref)->NodeHandle(), "Burst");
    // Splashes take dissolveColor while balls take colorMat; the colours passed to MakeColor
    // differ, so a mix-up would show.
    EXPECT_EQ(emitter->startColor, pink.dissolveColor);
  }
}

}  // namespace
}  // namespace ink::test
