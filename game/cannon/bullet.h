// The paint ball: a pooled physics body that the cannon launches with one step of force. Its
// first contact throws a splash, reports the wall or ground it hit and sends it home, so a
// ball reports one contact only.
#pragma once

#include <functional>

#include "game/cannon/auto_destructable.h"
#include "game/core/types.h"
#include "platform/scene/handles.h"
#include "platform/scene/math.h"

namespace ink {

class MeshRenderer;
class RigidBody;

class Bullet : public AutoDestructable {
  INK_COMPONENT(Bullet)
 public:
  using WallHitCallback = std::function<void(NodeRef)>;
  using GroundHitCallback = std::function<void(Bullet&, Vec3, NodeRef)>;
  // Null when the splash pool has nothing to lend; the ball then splashes unseen.
  using SplashSource = std::function<AutoDestructable*()>;

  Ref<RigidBody> rb;
  ColorInfo colorInfo;
  Ref<MeshRenderer> mr;
  WallHitCallback onWallHit;
  GroundHitCallback onGroundHit;
  SplashSource getSplash;
  Vec3 fireDir{0.0f};

  void Fields(FieldVisitor& v) override;

  void InitBullet(ReturnCallback setToPool, WallHitCallback wallHit, GroundHitCallback groundHit);
  void SetSplashCallback(SplashSource splash);
  // The level colour: kept, and put on the ball's mesh.
  void SetBulletState(ColorInfo info);
  // From rest, with `dir` as a force acting for one fixed step (dv = dir * step / mass).
  void FireBullet(Vec3 dir);
  // A splash effect from the splash pool, placed where the ball is now.
  void Splash();

  void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace ink
