/*
 * Passes a brush's fields through a visitor, checking the texture name and clamping the scale only
 * when reading.
 */
#include "platform/paint/brush.h"

#include "platform/content/file_access.h"
#include "platform/paint/brush_mask.h"

namespace ink {

void Brush::Fields(FieldVisitor& v) {
  // Checked inside the field, so the error names it.
  if (v.BeginField("texture")) {
    v.Value(texture);
    if (v.IsReading() && !FindBrushMask(texture))
      v.Fail(ExpectedBrushTexture(), QuoteForMessage(texture));
    v.EndField();
  }
  v("scale", scale);
  // Writing passes on a scale set by code unclamped.
  if (v.IsReading()) scale = ClampedScale();
  v("rotationAngle", rotationAngle);
  v("color", color);
}

float Brush::ClampedScale() const {
  // NaN fails the first comparison, so it gives 0; 2.5 gives 1.
  return scale > 0.0f ? (scale < 1.0f ? scale : 1.0f) : 0.0f;
}

const BrushMask* Brush::Mask() const {
  return FindBrushMask(texture);
}

}  // namespace ink
