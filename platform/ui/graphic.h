// Things the UI draws: a Graphic fills its node's rectangle (its parent's when the node has
// no RectNode). Graphics draw in tree order, so later siblings and children are on top, and
// the topmost live one with `raycastTarget` under the pointer is what the pointer hits, even
// when it is fully transparent (a clear image makes a touch area). Image is a plain colour
// quad that can fill part of its width, for bars.
#pragma once

#include "platform/content/fields.h"
#include "platform/render/overlay.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_rect.h"

namespace ink {

class Ui;

class Graphic : public Component {
 public:
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;

  void Fields(FieldVisitor& v) override;

  // Window pixels, as of the latest layout.
  const UiRect& DrawnRect() const { return rect_; }

 protected:
  friend class Ui;
  // Register with the Ui (a subclass that overrides them calls these).
  void Awake() override;
  void OnDestroy() override;
  // Appends this graphic's quads, back to front, in `color` (its own, tinted by a pressed
  // button); called in draw order while it is live and not fully transparent.
  virtual void Draw(Ui& ui, Overlay& overlay, Rgba color) = 0;

  UiRect rect_;
  Vec2 pixelScale_{1.0f};  // window pixels per canvas unit, local scales included
};

class Image : public Graphic {
  INK_COMPONENT(Image)
 public:
  // 0..1 of the width drawn, from the left; values outside are clamped, NaN reads as 0.
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  void Fields(FieldVisitor& v) override;

 protected:
  void Draw(Ui& ui, Overlay& overlay, Rgba color) override;

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace ink
