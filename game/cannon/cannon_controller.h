// The paint cannon behind the squad. While the level runs and the pointer is held it turns to
// look at the aim marker's scene position and fires paint balls from its muzzle at a fixed
// rate; the marker itself is moved by the drag pad.
#pragma once

#include <functional>

#include "game/cannon/auto_destructable.h"
#include "game/cannon/custom_input.h"
#include "game/core/types.h"
#include "platform/scene/component.h"
#include "platform/ui/rect_node.h"

namespace ink {

class CannonController : public Component {
  INK_COMPONENT(CannonController)
 public:
  using BulletSource = std::function<AutoDestructable*()>;

  float rotspeed = 30.0f;  // degrees a second for a unit drag direction (RotateAim)
  NodeRef aim;             // placed on the marker every aiming frame; the cannon looks at it
  NodeRef firePoint;       // the muzzle
  float fireRate = 0.1f;   // seconds between shots while held
  float curFireTime = 0.0f;
  float shootSpeed = 100.0f;  // length of the launch vector handed to the ball
  ColorInfo startColorInfo;
  Quat startRot = kQuatIdentity;
  BulletSource GetBullet;
  Vec3 startVector{0.0f};  // pointer position of the previous aiming frame, pixels
  bool isListening = false;
  Ref<RectNode> aimRect;     // the second marker, moved by TargetUi only
  Ref<RectNode> aimRect2;    // the aim marker
  float rectSpeed = 300.0f;  // UI units a second (TargetUi)
  Ref<CustomInput> input;

  void Fields(FieldVisitor& v) override;

  void Init(BulletSource GetBullet);
  void InitLevel(const ColorInfo& startColorInfo);
  void StartMove();
  void Reset();
  void Shoot();
  // The aiming step of every frame.
  void TargetUi2();
  // Two other ways of aiming, with the same fire timer; not run by the frame.
  void TargetUi();
  void RotateAim();

 protected:
  void Update() override;

 private:
  void LookAtAim();
  void FireTimer();
};

}  // namespace ink
