// A particle emitter: bursts or a steady rate of coloured points that fly, fall and shrink.
// Simulated on the CPU in Update on the scaled clock (headless too); the renderer draws the
// live particles as camera-facing quads. Paint splashes, wall glows, celebrations and bursts
// are all this.
#pragma once

#include <span>
#include <vector>

#include "platform/content/fields.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/services/random.h"

namespace ink {

struct Particle {
  Vec3 position{0.0f};  // world space
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 0.1f;
  Rgba color;
};

// Particles leave the node's world position in a cone around its +y and then fly free in
// world space: moving the emitter does not drag them along. A play emits `burstCount` at
// once, then `rate` a second for `duration`; a looping play starts over (burst included)
// each `duration`. Particles fade out over the last kFadeFraction of their life.
class ParticleEmitter : public Component {
  INK_COMPONENT(ParticleEmitter)
 public:
  static constexpr float kFadeFraction = 0.3f;
  static constexpr float kGravity = 9.81f;

  Rgba startColor{1.0f, 1.0f, 1.0f, 1.0f};
  int32_t burstCount = 20;  // particles at the start of each play
  float rate = 0.0f;        // particles a second while playing
  float duration = 1.0f;    // seconds of emission per play
  bool loop = false;
  float lifetime = 1.0f;      // seconds
  float startSpeed = 3.0f;    // units a second
  float spreadAngle = 45.0f;  // degrees around the node's +y
  float gravity = 1.0f;       // multiples of 9.81 downwards; below 0 floats up
  float startSize = 0.2f;
  float endSize = 0.0f;
  int32_t maxParticles = 200;  // emission beyond this many live particles is dropped
  // Pooled effects are lent by activating them, so this is how a splash starts.
  bool playOnEnable = false;
  // Each particle's speed and lifetime are drawn from value x [1 - spread, 1], so a burst
  // does not fly as one thin shell.
  float speedSpread = 0.0f;
  float lifetimeSpread = 0.0f;
  // 0: particles draw from the scene's random source, as the game's own effects do. Any
  // other value gives the emitter a stream of its own, seeded with it, so an effect that is
  // only for the eye leaves every other random draw of the game as it was.
  int32_t seed = 0;

  void Fields(FieldVisitor& v) override;

  // Starts over: the burst leaves on the next Update, from where the node is then, so an
  // effect placed right after it is played bursts at its new place.
  void Play();
  // Stops emitting; particles in flight live out their lifetime.
  void Stop();
  // Stops emitting and drops the particles in flight: the effect is gone from view at once.
  void Clear();
  // Also recolours particles in flight, so a pooled splash takes the level's colour at once.
  void SetStartColor(Rgba color);
  // Still emitting (particles in flight do not count).
  bool IsPlaying() const { return playing_; }
  std::span<const Particle> Particles() const { return particles_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Simulate(float dt);
  void Emit(float dt);
  void Spawn(int count);
  Rgba ColorAt(const Particle& particle) const;

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool burstDue_ = false;
  float playTime_ = 0.0f;  // into the current cycle
  float emitDebt_ = 0.0f;  // fractional particles owed by the rate
  Random ownRandom_;       // used when seed is not 0
};

}  // namespace ink
