// A brush: which splat to stamp, how big (a fraction of the canvas's width), turned how far
// and in which colour. Content keeps brushes as records (content/brushes/<name>.json, kind
// "brush"); the painter copies one and changes its texture, scale and angle per splash.
#pragma once

#include <string>
#include <string_view>

#include "platform/content/fields.h"
#include "platform/scene/math.h"

namespace ink {

struct BrushMask;

struct Brush {
  static constexpr std::string_view kAssetKind = "brush";

  std::string texture = "round";       // one of BrushTextureNames(); empty is "round"
  float scale = 0.1f;                  // footprint side / canvas width; used clamped to 0..1
  float rotationAngle = 0.0f;          // degrees, counter-clockwise seen from above the floor
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};  // alpha is the brush's opacity

  // A texture name outside the built-in splats is refused where it is read; a scale outside
  // 0..1 is clamped there.
  void Fields(FieldVisitor& v);

  // The scale a stamp uses: clamped to 0..1, and 0 for anything that is not a number.
  float ClampedScale() const;
  // Null when `texture` names no brush texture (set by code after loading).
  const BrushMask* Mask() const;
};

}  // namespace ink
