// Particle emitters on a real headless scene stepped at 60 fps: bursts, rates, loops,
// lifetimes, the cap, starting when a pooled effect is activated, recolouring, gravity and
// the render world's list; and the shipped effect templates load and play.
#include "platform/render/particle_emitter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/platform_components.h"
#include "platform/render/render_world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "tests/platform/content/content_fixture.h"
#include "tests/support/frame.h"
#include "tests/support/quiet.h"

namespace ink {

using test::Quiet;

namespace {

using test::kFrame;

// Gives each test its own scene, which owns the emitters and advances only when Frames is called,
// so particle counts follow from the number of frames.
class ParticleEmitterTest : public ::testing::Test {
 protected:
  // The long lifetime is set before the test's own settings: particles outlive any test that does
  // not choose a shorter one.
  ParticleEmitter& Make(std::function<void(ParticleEmitter&)> set, NodeRef parent = {}) {
    NodeRef node = scene.CreateNode("Effect", parent);
    return scene.AddComponent<ParticleEmitter>(node, [&](ParticleEmitter& e) {
      e.lifetime = 100.0f;
      set(e);
    });
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene.Tick(kFrame);
  }
  // Looks for the emitter's address in the render world's list; nothing is read from the emitter
  // itself.
  bool Registered(const ParticleEmitter& e) {
    auto& list = RenderWorld::Of(scene).particleEmitters;
    return std::find(list.begin(), list.end(), &e) != list.end();
  }

  Scene scene{Quiet()};
};

TEST_F(ParticleEmitterTest, EmitsItsBurstThenItsRateForItsDuration) {
  // Frames are sixtieths of a second. The looping case runs 150 of them, 2.5 s: three bursts of 5,
  // two full seconds of 30 and half a second of 15 make 90.
  struct Case {
    int burst;
    float rate, duration;
    bool loop;
    int frames, expected;
  } cases[] = {
      {25, 0.0f, 1.0f, false, 1, 25},    // the burst leaves on the first frame
      {25, 0.0f, 1.0f, false, 120, 25},  // and only once without a loop
      {0, 30.0f, 1.0f, false, 30, 15},   // half the duration, half the rate's particles
      {0, 30.0f, 1.0f, false, 120, 30},  // rate x duration in all, then it stops
      {5, 30.0f, 1.0f, true, 150, 5 + 30 + 5 + 30 + 5 + 15},  // each loop bursts again
      {10, 0.0f, 0.0f, false, 60, 10},                        // no duration: the burst alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "burst " << c.burst << " rate " << c.rate << " loop "
                                    << c.loop << " frames " << c.frames);
    ParticleEmitter& e = Make([&](ParticleEmitter& e) {
      e.burstCount = c.burst;
      e.rate = c.rate;
      e.duration = c.duration;
      e.loop = c.loop;
      // Well above the largest expected count, 90, so the cap never shapes a result here.
      e.maxParticles = 1000;
    });
    e.Play();
    // Play only arms the emitter: even with no duration it counts as playing, and nothing is
    // emitted until the next tick.
    EXPECT_TRUE(e.IsPlaying());
    EXPECT_TRUE(e.Particles().empty());
    Frames(c.frames);
    // One particle of slack, for rates that add up from fractions of a particle per frame.
    EXPECT_NEAR(int(e.Particles().size()), c.expected, 1);
    // A burst alone still plays out its duration: after 1 frame of 1 s it is playing, after 120 it
    // is not.
    EXPECT_EQ(e.IsPlaying(), c.loop || c.frames * kFrame < c.duration);
    scene.Destroy(e.NodeHandle());
  }
}

TEST_F(ParticleEmitterTest, ParticlesExpireAtTheirLifetimeAndFadeBeforeIt) {
  ParticleEmitter& e = Make([](ParticleEmitter& e) {
    e.burstCount = 10;
    e.lifetime = 0.5f;
    e.startSize = 0.4f;
    e.endSize = 0.0f;
    e.startColor = {0.2f, 0.4f, 0.6f, 1.0f};
  });
  e.Play();
  Frames(1);
  ASSERT_EQ(e.Particles().size(), 10u);
  EXPECT_EQ(e.Particles()[0].color, e.startColor);  // full colour early in life
  Frames(14);                                       // a quarter second in: half size
  // Size runs from 0.4 to 0 over 30 frames, about 0.013 a frame, so the tolerance forgives one
  // frame of age but not two.
  EXPECT_NEAR(e.Particles()[0].size, 0.2f, 0.02f);
  Frames(12);  // 0.43 s: well into the fade of the last part of life
  ASSERT_EQ(e.Particles().size(), 10u);
  const Particle& old = e.Particles()[0];
  // Confirms the particle is inside the fade before the formula below is applied; earlier in life
  // that ratio would be above 1.
  EXPECT_LT(old.color.a, 0.5f);
  EXPECT_NEAR(old.color.a,
              (old.lifetime - old.age) / (old.lifetime * ParticleEmitter::kFadeFraction), 1e-4f);
  // Only alpha fades; the colour itself stays exactly as given.
  EXPECT_EQ(old.color.b, 0.6f);
  // 32 frames in all, just past the 30 that a lifetime of 0.5 s lasts.
  Frames(5);
  EXPECT_TRUE(e.Particles().empty());
}

// Both sources overrun the cap of 120: the burst asks for 500, and 1000 a second living 0.3 s
// would keep about 300 alive.
TEST_F(ParticleEmitterTest, LiveParticlesAreCappedWithoutAllocatingAfterThePlay) {
  ParticleEmitter& e = Make([](ParticleEmitter& e) {
    e.burstCount = 500;
    e.rate = 1000.0f;
    e.duration = 0.5f;
    e.loop = true;
    e.lifetime = 0.3f;
    e.maxParticles = 120;
  });
  e.Play();
  Frames(1);
  ASSERT_EQ(e.Particles().size(), 120u);
  // If the particle list ever grew beyond its reserved room it would move, and this address would
  // change.
  const Particle* storage = e.Particles().data();
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    ASSERT_LE(e.Particles().size(), 120u);
    // Restarts at frames 0, 40 and 80, on top of the loop's own bursts, must not reallocate
    // either.
    if (i % 40 == 0) e.Play();
  }
  EXPECT_EQ(e.Particles().data(), storage);
}

TEST_F(ParticleEmitterTest, StartsWhenActivatedAndClearsWhenDeactivated) {
  NodeRef pool = scene.CreateNode("Pool");
  // Switched off before the emitter is added, so playOnEnable has nothing to react to yet.
  scene.Get(pool)->SetActive(false);
  ParticleEmitter& e = Make(
      [](ParticleEmitter& e) {
        e.playOnEnable = true;
        e.burstCount = 8;
      },
      pool);
  Frames(2);
  EXPECT_FALSE(e.IsPlaying());
  EXPECT_FALSE(Registered(e));

  // Lent: activated, then moved to where the splash belongs in the same frame.
  scene.Get(pool)->SetActive(true);
  // Works because activation starts the emitter but the burst waits for the tick, by which time
  // the node is in place.
  scene.Get(e.NodeHandle())->SetPosition({4.0f, 0.0f, 7.0f});
  EXPECT_TRUE(e.IsPlaying());
  EXPECT_TRUE(Registered(e));
  Frames(1);
  ASSERT_EQ(e.Particles().size(), 8u);
  for (const Particle& p : e.Particles())
    EXPECT_LT(glm::distance(p.position, Vec3(4, 0, 7)), 1e-4f);

  // Particles fly in world space: moving the emitter leaves them where they are.
  Vec3 before = e.Particles()[0].position;
  scene.Get(e.NodeHandle())->SetPosition({-10.0f, 0.0f, 0.0f});
  Frames(1);
  // The emitter jumped more than 15 units; 0.2 leaves room only for a particle's own flight in one
  // frame.
  EXPECT_LT(glm::distance(e.Particles()[0].position, before), 0.2f);

  scene.Get(pool)->SetActive(false);
  // Checked without a tick in between: deactivating clears the particles at once.
  EXPECT_TRUE(e.Particles().empty());
  EXPECT_FALSE(e.IsPlaying());
  EXPECT_FALSE(Registered(e));
  scene.Get(pool)->SetActive(true);  // lent again: a fresh burst
  Frames(1);
  EXPECT_EQ(e.Particles().size(), 8u);

  scene.Destroy(pool);
  // Destroying the parent takes the emitter along, and the render world must not keep a pointer to
  // it.
  EXPECT_FALSE(Registered(e));
}

TEST_F(ParticleEmitterTest, SetStartColorRecoloursParticlesInFlight) {
  ParticleEmitter& e = Make([](ParticleEmitter& e) { e.burstCount = 6; });
  e.Play();
  Frames(3);
  Rgba level{0.9f, 0.1f, 0.3f, 1.0f};
  e.SetStartColor(level);
  EXPECT_EQ(e.startColor, level);
  // Exact equality holds because no tick has passed since the change and, at a lifetime of 100 s,
  // no particle is fading.
  for (const Particle& p : e.Particles()) EXPECT_EQ(p.color, level);
  e.Play();
  Frames(1);
  // Playing again keeps the 6 particles in flight and adds 6, the newest at the back.
  ASSERT_EQ(e.Particles().size(), 12u);
  EXPECT_EQ(e.Particles().back().color, level);
}

TEST_F(ParticleEmitterTest, FlyOutInTheConeAndFallUnderGravityOnTheScaledClock) {
  ParticleEmitter& e = Make([](ParticleEmitter& e) {
    e.burstCount = 200;
    e.maxParticles = 200;
    e.startSpeed = 5.0f;
    e.spreadAngle = 30.0f;
    e.gravity = 2.0f;
  });
  // Turned to emit along +x.
  scene.Get(e.NodeHandle())->SetRotation(Euler(0.0f, 0.0f, -90.0f));
  e.Play();
  Frames(1);
  for (const Particle& p : e.Particles()) {
    // The full 5 units a second after the first frame means gravity has not yet acted on new
    // particles; one step of it would change the speed by up to 0.33.
    EXPECT_NEAR(glm::length(p.velocity), 5.0f, 1e-3f);
    // The spread is measured from the axis to the cone's side, so 30 means up to 30 degrees either
    // way.
    float angle = glm::degrees(std::acos(glm::dot(glm::normalize(p.velocity), Vec3(1, 0, 0))));
    EXPECT_LE(angle, 30.01f);
  }
  Vec3 velocity = e.Particles()[0].velocity;
  Frames(30);
  // Gravity is a multiple of 9.81: twice that over 30 frames, half a second, takes 9.81 off the
  // vertical speed. Nothing expires meanwhile, so index 0 is still the same particle.
  EXPECT_NEAR(e.Particles()[0].velocity.y, velocity.y - 2.0f * 9.81f * 30 * kFrame, 1e-3f);
  EXPECT_NEAR(e.Particles()[0].velocity.x, velocity.x, 1e-5f);

  // Paused: nothing moves or ages.
  scene.time().SetTimeScale(0.0f);
  // A copy, since a reference would follow any change and compare equal to itself.
  Particle frozen = e.Particles()[0];
  Frames(10);
  EXPECT_EQ(e.Particles()[0].position, frozen.position);
  EXPECT_EQ(e.Particles()[0].age, frozen.age);
}

TEST_F(ParticleEmitterTest, StopEndsEmissionAndLetsParticlesLiveOut) {
  ParticleEmitter& e = Make([](ParticleEmitter& e) {
    e.burstCount = 4;
    e.rate = 60.0f;
    e.loop = true;
    e.lifetime = 0.5f;
  });
  e.Play();
  Frames(10);
  e.Stop();
  EXPECT_FALSE(e.IsPlaying());
  size_t count = e.Particles().size();
  // At 60 a second one more frame would add a particle, and none is old enough to expire, so an
  // equal count means emission has ended.
  Frames(1);
  EXPECT_EQ(e.Particles().size(), count);
  Frames(40);
  EXPECT_TRUE(e.Particles().empty());
}

// An effect for the eye alone must not move the game's random source: a run would then play
// differently with it than without it.
TEST_F(ParticleEmitterTest, ASeededEmitterDrawsFromItsOwnStreamAndRepeatsItsPattern) {
  // Speed, lifetime and direction all vary, so each of them has to come from the seeded stream for
  // the two emitters to match.
  auto seeded = [](ParticleEmitter& e) {
    e.seed = 7;
    e.burstCount = 30;
    e.startSpeed = 5.0f;
    e.speedSpread = 0.5f;
    e.lifetimeSpread = 0.5f;
    e.spreadAngle = 80.0f;
  };
  ParticleEmitter& a = Make(seeded);
  ParticleEmitter& b = Make(seeded);
  // Taken before Play, so a draw made either there or in the tick would show.
  const uint64_t before = scene.random().State();
  a.Play();
  b.Play();
  Frames(1);
  EXPECT_EQ(scene.random().State(), before);
  ASSERT_EQ(a.Particles().size(), 30u);
  ASSERT_EQ(b.Particles().size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(a.Particles()[i].velocity, b.Particles()[i].velocity) << i;
    EXPECT_EQ(a.Particles()[i].lifetime, b.Particles()[i].lifetime) << i;
  }
  // Rules out a match that comes from every particle being given the same values.
  EXPECT_NE(a.Particles()[0].velocity, a.Particles()[1].velocity) << "still spread out";

  ParticleEmitter& plain = Make([](ParticleEmitter& e) { e.burstCount = 3; });
  plain.Play();
  Frames(1);
  EXPECT_NE(scene.random().State(), before) << "without a seed, the scene's source as before";
}

class EffectTemplateTest : public test::ContentFixture {};

TEST_F(EffectTemplateTest, ShippedEffectsLoadAndPlay) {
  // Declared before the content that is built on it, so it is also destroyed after it.
  ComponentRegistry platform;
  RegisterPlatformComponents(platform);
  Content shipped(INK_SOURCE_CONTENT_DIR, platform, log);
  RegisterPlatformAssets(shipped);
  for (const char* name : {"paint_splash", "wall_glow", "finish_celebration", "squad_blast",
                           "angel_burst", "wall_burst"}) {
    SCOPED_TRACE(name);
    Result<Asset<Template>> effect = shipped.LoadTemplate(std::string("effects/") + name);
    // A failure here ends the whole test, leaving the effects later in the list untried.
    ASSERT_TRUE(effect.Ok()) << effect.Error();
    NodeRef root = Instantiate(scene, *effect.Value());
    std::vector<ParticleEmitter*> emitters;
    scene.Get(root)->GetComponentsInChildren(emitters);
    ASSERT_FALSE(emitters.empty());
    for (ParticleEmitter* e : emitters) e->Play();
    // One tick has to be enough: every emitter in a shipped effect must release something on its
    // first frame.
    scene.Tick(kFrame);
    for (ParticleEmitter* e : emitters) EXPECT_FALSE(e->Particles().empty());
  }
}

}  // namespace
}  // namespace ink
