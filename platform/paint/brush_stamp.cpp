// The inner loop runs once a texel of the footprint, so it is kept to integer blending and
// incremental mask coordinates; each row first narrows itself to the span where the turned
// footprint can reach, so a turned stamp does not walk the empty corners of its bounds.
#include "platform/paint/brush_stamp.h"

#include <algorithm>
#include <cmath>

#include "platform/paint/brush_mask.h"

namespace ink {
namespace {

constexpr int kMaskSize = BrushMask::kSize;
constexpr int kStride = BrushMask::kStride;

// Narrows [lo, hi] to the steps t where from + step * t stays inside (min, max).
void Narrow(float from, float step, float min, float max, float& lo, float& hi) {
  if (std::fabs(step) < 1e-12f) {
    if (from <= min || from >= max) hi = lo - 1.0f;
    return;
  }
  float t0 = (min - from) / step, t1 = (max - from) / step;
  lo = std::max(lo, std::min(t0, t1));
  hi = std::min(hi, std::max(t0, t1));
}

// The mask's alpha at a point of its padded grid (texel centres at whole numbers, the
// first real texel at 1), in 0..255.
int SampleMask(const BrushMask& mask, float px, float py) {
  px = std::clamp(px, 0.0f, float(kMaskSize) + 0.999f);
  py = std::clamp(py, 0.0f, float(kMaskSize) + 0.999f);
  int ix = int(px), iy = int(py);
  int wx = int((px - float(ix)) * 256.0f), wy = int((py - float(iy)) * 256.0f);
  const uint8_t* m = &mask.padded[size_t(iy) * kStride + size_t(ix)];
  int bottom = m[0] * (256 - wx) + m[1] * wx;
  int top = m[kStride] * (256 - wx) + m[kStride + 1] * wx;
  return (bottom * (256 - wy) + top * wy + 32768) >> 16;
}

}  // namespace

void PackRgba(const Rgba& color, uint8_t out[4]) {
  const float channels[4] = {color.r, color.g, color.b, color.a};
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(std::lround(Clamp01(channels[i]) * 255.0f));
}

PixelRect StampBrush(Texture& canvas, const BrushMask& mask, const BrushStamp& stamp) {
  if (!(stamp.size > 0.0f) || !std::isfinite(stamp.size) || stamp.opacity == 0) return {};
  if (!std::isfinite(stamp.center.x) || !std::isfinite(stamp.center.y)) return {};
  float angle = std::isfinite(stamp.rotationAngle) ? glm::radians(stamp.rotationAngle) : 0.0f;
  float cosA = std::cos(angle), sinA = std::sin(angle);
  float perTexel = float(kMaskSize) / stamp.size;  // mask texels a canvas texel
  // A canvas point p maps to the mask by turning p - center back by the angle.
  float mxPerX = cosA * perTexel, myPerX = -sinA * perTexel;
  float mxPerY = sinA * perTexel, myPerY = cosA * perTexel;
  constexpr float kOrigin = kMaskSize * 0.5f + 0.5f;  // padded grid coordinate of the centre

  float reach = 0.5f * stamp.size * (std::fabs(cosA) + std::fabs(sinA)) + 1.0f;
  int x0 = std::max(0, int(std::floor(stamp.center.x - reach)));
  int y0 = std::max(0, int(std::floor(stamp.center.y - reach)));
  int x1 = std::min(canvas.Width(), int(std::ceil(stamp.center.x + reach)));
  int y1 = std::min(canvas.Height(), int(std::ceil(stamp.center.y + reach)));

  int changedX0 = x1, changedY0 = y1, changedX1 = x0, changedY1 = y0;
  for (int y = y0; y < y1; ++y) {
    float dx = float(x0) + 0.5f - stamp.center.x, dy = float(y) + 0.5f - stamp.center.y;
    float mx = dx * mxPerX + dy * mxPerY + kOrigin, my = dx * myPerX + dy * myPerY + kOrigin;
    float lo = 0.0f, hi = float(x1 - x0 - 1);
    // Outside (0, kMaskSize + 1) every sample falls on the zero border.
    Narrow(mx, mxPerX, 0.0f, float(kMaskSize + 1), lo, hi);
    Narrow(my, myPerX, 0.0f, float(kMaskSize + 1), lo, hi);
    if (hi < lo) continue;
    int first = std::max(0, int(std::floor(lo))), last = std::min(x1 - x0 - 1, int(std::ceil(hi)));
    uint8_t* texel = canvas.Texel(x0 + first, y);
    for (int i = first; i <= last; ++i, texel += 4) {
      int coverage = SampleMask(mask, mx + float(i) * mxPerX, my + float(i) * myPerX);
      int alpha = (coverage * stamp.opacity + 127) / 255;
      if (alpha == 0) continue;
      bool changed = false;
      for (int c = 0; c < 4; ++c) {
        auto blended = uint8_t((texel[c] * (255 - alpha) + stamp.target[c] * alpha + 127) / 255);
        changed |= blended != texel[c];
        texel[c] = blended;
      }
      if (!changed) continue;
      int x = x0 + i;
      changedX0 = std::min(changedX0, x);
      changedX1 = std::max(changedX1, x + 1);
      changedY0 = std::min(changedY0, y);
      changedY1 = std::max(changedY1, y + 1);
    }
  }
  if (changedX1 <= changedX0) return {};
  PixelRect rect{changedX0, changedY0, changedX1 - changedX0, changedY1 - changedY0};
  canvas.MarkDirty(rect);
  return rect;
}

}  // namespace ink
