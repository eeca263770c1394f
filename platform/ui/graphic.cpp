/*
 * Registers graphics with the scene's Ui from Awake to OnDestroy, and draws an Image as one quad
 * cut to its fill amount.
 */
#include "platform/ui/graphic.h"

#include <cmath>

#include "platform/ui/ui.h"

namespace ink {

void Graphic::Fields(FieldVisitor& v) {
  v("color", color);
  v("raycastTarget", raycastTarget);
}

void Graphic::Awake() {
  Ui::Of(scene()).AddPart(*this);
}

void Graphic::OnDestroy() {
  Ui::Of(scene()).RemovePart(*this);
}

void Image::SetFillAmount(float amount) {
  fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("fillAmount", fillAmount_, FieldRange{0, 1});
}

void Image::Draw(Ui&, Overlay& overlay, Rgba color) {
  if (fillAmount_ <= 0.0f || rect_.width <= 0.0f || rect_.height <= 0.0f) return;
  OverlayQuad quad;
  quad.min = rect_.Min();
  quad.max = {rect_.x + rect_.width * fillAmount_, rect_.y + rect_.height};
  // The u range shrinks with the width, so the image is cropped, not squeezed: 0.25 of a 200-pixel
  // rect draws 50 pixels.
  quad.uvMax = {fillAmount_, 1.0f};
  quad.color = color;
  overlay.Add(quad);
}

}  // namespace ink
