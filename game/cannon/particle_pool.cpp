/*
 * Adapts the pool to splashes by overriding what Init installs, how the colour is applied and
 * which objects are accepted; lending, recall and return stay BulletPool's.
 */
#include "game/cannon/particle_pool.h"

namespace ink {

void ParticlePool::Init(const Bullet::WallHitCallback& /*onWallHit*/,
                        const Bullet::GroundHitCallback& /*onGroundHit*/) {
  // A splash still out at this point gets no new callback.
  activeBulletsDic.Clear();
  for (Ref<AutoDestructable> ref : pool) {
    if (auto* splash = FreeObject<PaintParticle>(ref)) splash->Init(HomeCallback());
  }
}

void ParticlePool::SetBulletState(const ColorInfo& info) {
  for (Ref<AutoDestructable> ref : pool) {
    if (auto* splash = FreeObject<PaintParticle>(ref)) splash->SetState(info);
  }
}

bool ParticlePool::IsPoolObject(const AutoDestructable& object) const {
  return dynamic_cast<const PaintParticle*>(&object) != nullptr;
}

}  // namespace ink
