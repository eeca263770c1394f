#include "game/game_components.h"

#include "game/cannon/auto_destructable.h"
#include "game/cannon/bullet.h"
#include "game/cannon/bullet_pool.h"
#include "game/cannon/paint_particle.h"
#include "game/cannon/particle_pool.h"
#include "game/walls/ball_painter.h"
#include "platform/content/component_registry.h"

namespace ink {

void RegisterGameComponents(ComponentRegistry& registry) {
  // Projectiles, their pools and the ground painter they report to.
  registry.Register<AutoDestructable>();
  registry.Register<Bullet>();
  registry.Register<PaintParticle>();
  registry.Register<BulletPool>();
  registry.Register<ParticlePool>();
  registry.Register<BallPainter>();
}

}  // namespace ink
