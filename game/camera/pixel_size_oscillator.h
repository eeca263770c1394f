// Swings a pixelation post's cell size between two values on the fixed-step clock, for a
// screen that shimmers while it is live. When it stops, the cell size it found comes back.
#pragma once

#include "game/camera/pixelation_post.h"
#include "platform/scene/component.h"

namespace ink {

class PixelSizeOscillator : public Component {
  INK_COMPONENT(PixelSizeOscillator)
 public:
  Ref<PixelationPost> pixelCam;
  float startValue = 0.0f;
  float endValue = 0.0f;
  float speed = 0.0f;  // radians a second of the sine

  void Fields(FieldVisitor& v) override;

  // startValue + (endValue - startValue) * (sin(T * speed) + 1) / 2, T the fixed-step clock.
  float CellSizeAt(double fixedTime) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float restingCellSize_ = 0.0f;
};

}  // namespace ink
