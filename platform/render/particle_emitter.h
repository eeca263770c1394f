// A particle emitter: bursts or a steady rate of coloured points that fly, fall and shrink.
// Simulated on the CPU in Update (headless too); the renderer draws the live particles as
// camera-facing quads. Paint splashes, wall glows, celebrations and bursts are all this.
#pragma once

#include <span>
#include <vector>

#include "platform/content/fields.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

struct Particle {
  Vec3 position{0.0f};  // world space
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 0.1f;
  Rgba color;
};

class ParticleEmitter : public Component {
  INK_COMPONENT(ParticleEmitter)
 public:
  Rgba startColor{1.0f, 1.0f, 1.0f, 1.0f};
  int32_t burstCount = 20;  // particles at the start of each play
  float rate = 0.0f;        // particles a second while playing
  float duration = 1.0f;    // seconds of emission per play
  bool loop = false;
  float lifetime = 1.0f;      // seconds
  float startSpeed = 3.0f;    // units a second
  float spreadAngle = 45.0f;  // degrees around the node's +y
  float gravity = 1.0f;       // multiples of 9.81 downwards
  float startSize = 0.2f;
  float endSize = 0.0f;
  int32_t maxParticles = 200;
  bool playOnEnable = false;

  void Fields(FieldVisitor& v) override;

  void Play();
  // Stops emitting; particles in flight live out their lifetime.
  void Stop();
  // Also recolours particles in flight, so a pooled splash takes the level's colour at once.
  void SetStartColor(Rgba color);
  bool IsPlaying() const { return playing_; }
  std::span<const Particle> Particles() const { return particles_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  float playTime_ = 0.0f;
  float emitDebt_ = 0.0f;
};

}  // namespace ink
