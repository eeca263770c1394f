// The particle list is reserved to maxParticles when a play starts, so bursts, loops and
// expiry never allocate. Expired particles are squeezed out in order, so the oldest stay
// first (the renderer may rely on emission order for blending without sorting).
#include "platform/render/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/render_world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/random.h"

namespace ink {
namespace {

// A looping play of a tiny duration on a long frame would otherwise burst without end.
constexpr int kMaxCyclesPerFrame = 16;

}  // namespace

void ParticleEmitter::Fields(FieldVisitor& v) {
  v("startColor", startColor);
  v("burstCount", burstCount, FieldRange{0, 100000});
  v("rate", rate, FieldRange{0, 100000});
  v("duration", duration, FieldRange{0, 3600});
  v("loop", loop);
  v("lifetime", lifetime, FieldRange{0.001, 3600});
  v("startSpeed", startSpeed, FieldRange{0, 1000});
  v("spreadAngle", spreadAngle, FieldRange{0, 180});
  v("gravity", gravity, FieldRange{-100, 100});
  v("startSize", startSize, FieldRange{0, 100});
  v("endSize", endSize, FieldRange{0, 100});
  v("maxParticles", maxParticles, FieldRange{0, 100000});
  v("playOnEnable", playOnEnable);
  v("speedSpread", speedSpread, FieldRange{0, 1});
  v("lifetimeSpread", lifetimeSpread, FieldRange{0, 1});
  v("seed", seed);
}

void ParticleEmitter::Awake() {
  particles_.reserve(size_t(std::max(maxParticles, 0)));
  if (seed != 0) ownRandom_.Seed(uint64_t(uint32_t(seed)));
}

void ParticleEmitter::OnEnable() {
  RenderWorld::Add(RenderWorld::Of(scene()).particleEmitters, this);
  if (playOnEnable) Play();
}

void ParticleEmitter::OnDisable() {
  RenderWorld::Remove(RenderWorld::Of(scene()).particleEmitters, this);
  particles_.clear();
  playing_ = false;
  burstDue_ = false;
}

void ParticleEmitter::Play() {
  particles_.reserve(size_t(std::max(maxParticles, 0)));
  playing_ = true;
  burstDue_ = true;
  playTime_ = 0.0f;
  emitDebt_ = 0.0f;
}

void ParticleEmitter::Stop() {
  playing_ = false;
  burstDue_ = false;
}

void ParticleEmitter::Clear() {
  Stop();
  particles_.clear();
}

void ParticleEmitter::SetStartColor(Rgba color) {
  startColor = color;
  for (Particle& p : particles_) p.color = ColorAt(p);
}

void ParticleEmitter::Update() {
  float dt = scene().time().DeltaTime();
  Simulate(dt);
  Emit(dt);
}

void ParticleEmitter::Simulate(float dt) {
  float fall = gravity * kGravity * dt;
  auto alive = particles_.begin();
  for (Particle& p : particles_) {
    p.age += dt;
    if (!(p.age < p.lifetime)) continue;
    p.position += p.velocity * dt;
    p.velocity.y -= fall;
    p.size = Lerp(startSize, endSize, p.age / p.lifetime);
    p.color = ColorAt(p);
    *alive++ = p;
  }
  particles_.erase(alive, particles_.end());
}

void ParticleEmitter::Emit(float dt) {
  if (burstDue_) {
    burstDue_ = false;
    Spawn(burstCount);
  }
  if (!playing_) return;
  if (!(duration > 0.0f)) {
    // Nothing but the burst: once a play, or once a frame when looping.
    if (loop)
      burstDue_ = true;
    else
      playing_ = false;
    return;
  }
  float remaining = dt;
  for (int cycle = 0; cycle < kMaxCyclesPerFrame; ++cycle) {
    float left = duration - playTime_;
    if (remaining < left) {
      playTime_ += remaining;
      emitDebt_ += rate * remaining;
      break;
    }
    emitDebt_ += rate * left;
    remaining -= left;
    // A cycle emits rate x duration in all; the slack covers the rounding of many frames.
    int owed = int(emitDebt_ + 1e-3f);
    emitDebt_ = std::max(emitDebt_ - float(owed), 0.0f);
    Spawn(owed);
    if (!loop) {
      playing_ = false;
      emitDebt_ = 0.0f;
      return;
    }
    playTime_ = 0.0f;
    Spawn(burstCount);
  }
  int owed = int(emitDebt_);
  emitDebt_ -= float(owed);
  Spawn(owed);
}

void ParticleEmitter::Spawn(int count) {
  int room = std::max(maxParticles, 0) - int(particles_.size());
  count = std::min(count, room);
  if (count <= 0) return;
  Node& n = node();
  Vec3 origin = n.Position();
  Quat rotation = n.Rotation();
  Random& random = seed != 0 ? ownRandom_ : scene().random();
  // Directions uniform over the cap of the cone: cos of the polar angle uniform in
  // [cos spread, 1].
  float minCos = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
  for (int i = 0; i < count; ++i) {
    float cosTheta = Lerp(1.0f, minCos, random.Value());
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = random.Value() * 2.0f * std::numbers::pi_v<float>;
    Vec3 direction = rotation * Vec3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    Particle p;
    p.position = origin;
    p.velocity = direction * (startSpeed * (1.0f - speedSpread * random.Value()));
    p.lifetime = std::max(lifetime * (1.0f - lifetimeSpread * random.Value()), 1e-3f);
    p.size = startSize;
    p.color = ColorAt(p);
    particles_.push_back(p);
  }
}

Rgba ParticleEmitter::ColorAt(const Particle& particle) const {
  float left = 1.0f - particle.age / particle.lifetime;
  Rgba color = startColor;
  color.a *= Clamp01(left / kFadeFraction);
  return color;
}

}  // namespace ink
