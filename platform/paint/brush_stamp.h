// Stamping one brush mask into a canvas: the footprint is a square of `size` texels centred
// on `center`, turned by `rotationAngle`, sampled bilinearly from the mask; each texel moves
// towards `target` by the mask's alpha times `opacity`. The canvas does not wrap: a stamp
// over an edge is cut off there.
#pragma once

#include <cstdint>

#include "platform/render/texture.h"
#include "platform/scene/math.h"

namespace ink {

struct BrushMask;

struct BrushStamp {
  Vec2 center{0.0f};                         // canvas texels; (0, 0) is the corner of texel (0, 0)
  float size = 0.0f;                         // side of the footprint, canvas texels
  float rotationAngle = 0.0f;                // degrees, counter-clockwise with x right and y up
  uint8_t target[4] = {255, 255, 255, 255};  // r, g, b, a
  uint8_t opacity = 255;
};

// Marks exactly the rectangle of texels that changed dirty, and returns it (empty when none
// did).
PixelRect StampBrush(Texture& canvas, const BrushMask& mask, const BrushStamp& stamp);

// A colour as the four bytes of a texel, each channel clamped to 0..1.
void PackRgba(const Rgba& color, uint8_t out[4]);

}  // namespace ink
