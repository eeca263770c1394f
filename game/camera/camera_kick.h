// A short jolt of the drawn picture when a hit lands: a damped swing of the camera's draw
// offset. The camera's node never moves, so the cannon, the aim ray and every screen point
// read the steady view; only the frame on screen shakes.
#pragma once

#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

class CameraKick : public Component {
  INK_COMPONENT(CameraKick)
 public:
  float strength = 0.12f;   // world units of the first swing
  float duration = 0.22f;   // seconds until the swing has died away
  float frequency = 14.0f;  // swings a second

  void Fields(FieldVisitor& v) override;

  // Jolts the picture along `direction` (normalised here; zero kicks along the camera's own
  // forward). A kick during another starts the swing over.
  void Kick(Vec3 direction);
  // The offset `age` seconds into a kick along a unit direction: zero once it has died away.
  Vec3 OffsetAt(Vec3 direction, float age) const;
  // The kick of the scene's main camera, if it has one.
  static CameraKick* OfMainCamera(Scene& scene);

 protected:
  void LateUpdate() override;
  void OnDisable() override;

 private:
  Vec3 direction_{0.0f};
  float age_ = 0.0f;
  bool kicking_ = false;
};

}  // namespace ink
