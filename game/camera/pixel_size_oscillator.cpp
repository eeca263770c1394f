/*
 * Each Update overwrites the post's cell size with a value taken from a sine of the fixed-step
 * clock, while OnEnable saves the size it finds and OnDisable writes it back.
 */
#include "game/camera/pixel_size_oscillator.h"

#include <cmath>

#include "platform/content/fields.h"
#include "platform/scene/scene.h"

namespace ink {

void PixelSizeOscillator::Fields(FieldVisitor& v) {
  v("pixelCam", pixelCam);
  v("startValue", startValue);
  v("endValue", endValue);
  v("speed", speed);
}

float PixelSizeOscillator::CellSizeAt(double fixedTime) const {
  // Maps the sine from -1..1 to 0..1; at time 0 t is 0.5, halfway between the two values.
  float t = (std::sin(float(fixedTime) * speed) + 1.0f) * 0.5f;
  return startValue + (endValue - startValue) * t;
}

void PixelSizeOscillator::OnEnable() {
  if (PixelationPost* post = scene().Get(pixelCam)) restingCellSize_ = post->_cellSize;
}

void PixelSizeOscillator::OnDisable() {
  if (PixelationPost* post = scene().Get(pixelCam)) post->_cellSize = restingCellSize_;
}

void PixelSizeOscillator::Update() {
  if (PixelationPost* post = scene().Get(pixelCam)) {
    post->_cellSize = CellSizeAt(scene().time().FixedTime());
  }
}

}  // namespace ink
