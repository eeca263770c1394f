/*
 * Carries a ball through one outing: FireBullet keeps the direction and pushes the body, and a
 * contact makes OnCollisionEnter splash, report and send the ball home. InitBullet and
 * SetSplashCallback supply the splash and hit callbacks, and each of those is tested before use,
 * so a ball without them still completes its outing.
 */
#include "game/cannon/bullet.h"

#include "platform/audio/audio.h"
#include "platform/content/fields.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/collision.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void Bullet::Fields(FieldVisitor& v) {
  AutoDestructable::Fields(v);
  v("rb", rb);
  v("mr", mr);
  if (!v.IsReading()) {
    v("colorInfo", colorInfo);
    v("fireDir", fireDir);
  }
}

void Bullet::InitBullet(ReturnCallback setToPool, WallHitCallback wallHit,
                        GroundHitCallback groundHit) {
  Init(std::move(setToPool));
  onWallHit = std::move(wallHit);
  onGroundHit = std::move(groundHit);
}

void Bullet::SetSplashCallback(SplashSource splash) {
  getSplash = std::move(splash);
}

void Bullet::SetBulletState(ColorInfo info) {
  colorInfo = std::move(info);
  if (auto* renderer = scene().Get(mr)) renderer->SetSharedMaterial(0, colorInfo.colorMat);
}

void Bullet::FireBullet(Vec3 dir) {
  fireDir = dir;
  RigidBody* body = scene().Get(rb);
  if (!body) return;
  // Velocity left over from the previous outing would otherwise add to this launch.
  body->SetVelocity(Vec3(0.0f));
  body->AddForce(dir, ForceMode::Force);
}

void Bullet::Splash() {
  if (!getSplash) return;
  AutoDestructable* splash = getSplash();
  if (splash) splash->node().SetPosition(node().Position());
}

void Bullet::OnCollisionEnter(const Collision& collision) {
  NodeRef other = collision.other;
  Splash();
  Node* hit = scene().Get(other);
  if (hit && hit->CompareTag("Wall") && onWallHit) onWallHit(other);
  if (!hit || !hit->CompareTag("Wall")) Audio::Of(scene()).Play("splat");
  // Walls get this report too, after onWallHit; a hit node that is gone skips only the wall
  // report.
  if (onGroundHit) onGroundHit(*this, fireDir, other);
  SetToPull();
}

}  // namespace ink
