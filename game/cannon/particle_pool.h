// The pool of splash effects: a BulletPool of PaintParticle objects, which have no hit reports
// and take the level colour on their emitters.
#pragma once

#include "game/cannon/bullet_pool.h"
#include "game/cannon/paint_particle.h"

namespace ink {

class ParticlePool : public BulletPool {
  INK_COMPONENT(ParticlePool)
 public:
  // The hit callbacks are not used: splashes only come home.
  void Init(const Bullet::WallHitCallback& onWallHit,
            const Bullet::GroundHitCallback& onGroundHit) override;
  void SetBulletState(const ColorInfo& info) override;

 protected:
  std::string_view ObjectTypeName() const override { return PaintParticle::kTypeName; }
  bool IsPoolObject(const AutoDestructable& object) const override;
};

}  // namespace ink
