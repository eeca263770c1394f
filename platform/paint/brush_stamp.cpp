// The inner loop runs once a texel of the footprint, so it is kept to fixed-point mask
// coordinates and integer blending of all four channels in one 64-bit word. Each row first
// narrows itself to the span where the turned footprint can reach (so a turned stamp does not
// walk the empty corners of its bounds and no sample needs a bounds check), leaps over bare
// mask by its distance to paint, and fills solid paint by its distance to softer mask
// without sampling or blending.
#include "platform/paint/brush_stamp.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/paint/brush_mask.h"

namespace ink {
namespace {

// Texels and mask pairs are read as words, so byte order decides which byte is which.
static_assert(std::endian::native == std::endian::little);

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

// x / 255 rounded, exact for every x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Mask coordinates in 16.16 fixed point on a level's padded grid: texel centres at whole
// numbers, the first real texel at 1. Kept within [0, gridMax], so the four samples of a
// point stay inside the grid.
constexpr int32_t kFixedOne = 1 << 16;

int32_t GridMax(const BrushMaskLevel& level) {
  return (level.size + 1) * kFixedOne - 1;
}

// Footprints below this many texels paint nothing; it keeps the steps within fixed point.
constexpr float kMinSize = 1.0f / 64.0f;

int32_t ToFixed(float v) {
  return int32_t(std::clamp(v, -16384.0f, 16384.0f) * float(kFixedOne));
}

bool OnGrid(int32_t fx, int32_t fy, int32_t gridMax) {
  return fx >= 0 && fx <= gridMax && fy >= 0 && fy <= gridMax;
}

// The mask's alpha at a fixed-point point on the grid, 0..255. Both rows are interpolated at
// once, one in each half of a 32-bit word (255 x 256 fits a half).
inline uint32_t SampleMask(const uint8_t* padded, int stride, int32_t fx, int32_t fy) {
  const uint8_t* m = padded + ptrdiff_t(fy >> 16) * stride + (fx >> 16);
  uint16_t bottom, top;  // each: left texel, right texel << 8
  std::memcpy(&bottom, m, 2);
  std::memcpy(&top, m + stride, 2);
  // Most of a splat's square is bare and most of the rest solid.
  if ((bottom | top) == 0) return 0;
  if ((bottom & top) == 0xffff) return 255;
  uint32_t wx = uint32_t(fx >> 8) & 0xff, wy = uint32_t(fy >> 8) & 0xff;
  uint32_t left = (bottom & 0xffu) | uint32_t(top & 0xffu) << 16;
  uint32_t right = uint32_t(bottom >> 8) | uint32_t(top >> 8) << 16;
  uint32_t rows = left * (256 - wx) + right * wx;
  return ((rows & 0xffff) * (256 - wy) + (rows >> 16) * wy + 32768) >> 16;
}

// The four bytes of a texel spread to 16-bit lanes of a 64-bit word, and back.
inline uint64_t Spread(uint32_t texel) {
  uint64_t t = texel;
  t = (t | t << 16) & 0x0000ffff0000ffffull;
  return (t | t << 8) & 0x00ff00ff00ff00ffull;
}
inline uint32_t Gather(uint64_t lanes) {
  lanes = (lanes | lanes >> 8) & 0x0000ffff0000ffffull;
  return uint32_t(lanes | lanes >> 16);
}

// Div255 in each 16-bit lane of x, every lane at most 255 x 255.
inline uint64_t Div255Lanes(uint64_t x) {
  x += 0x0080008000800080ull;
  return ((x + ((x >> 8) & 0x00ff00ff00ff00ffull)) >> 8) & 0x00ff00ff00ff00ffull;
}

// Where a stamp lands: how a canvas texel maps onto the mask's padded grid, and the canvas
// rectangle [x0, x1) x [y0, y1) that the turned footprint can reach.
struct Footprint {
  float mxPerX, myPerX;  // mask steps for one canvas texel along x
  float mxPerY, myPerY;  // and along y
  float origin;          // padded grid coordinate of the centre
  float gridEdge;
  int x0, y0, x1, y1;
};

Footprint PlaceFootprint(const Texture& canvas, const BrushMaskLevel& level,
                         const BrushStamp& stamp) {
  float angle = std::isfinite(stamp.rotationAngle) ? glm::radians(stamp.rotationAngle) : 0.0f;
  float cosA = std::cos(angle), sinA = std::sin(angle);
  float perTexel = float(level.size) / stamp.size;  // mask texels a canvas texel
  Footprint f;
  // A canvas point p maps to the mask by turning p - center back by the angle.
  f.mxPerX = cosA * perTexel, f.myPerX = -sinA * perTexel;
  f.mxPerY = sinA * perTexel, f.myPerY = cosA * perTexel;
  f.origin = float(level.size) * 0.5f + 0.5f;
  f.gridEdge = float(level.size + 1);

  float reach = 0.5f * stamp.size * (std::fabs(cosA) + std::fabs(sinA)) + 1.0f;
  f.x0 = std::max(0, int(std::floor(stamp.center.x - reach)));
  f.y0 = std::max(0, int(std::floor(stamp.center.y - reach)));
  f.x1 = std::min(canvas.Width(), int(std::ceil(stamp.center.x + reach)));
  f.y1 = std::min(canvas.Height(), int(std::ceil(stamp.center.y + reach)));
  return f;
}

// What the per-texel loop reads, copied out of the mask level and the stamp.
struct StampKernel {
  const uint8_t* padded;
  int stride;
  int32_t gridMax;
  const uint8_t* clearance;
  const uint8_t* depth;
  uint32_t packedTarget;
  uint64_t target;
  uint32_t opacity;
  int32_t stepX, stepY;  // fixed-point mask steps for one texel along the row
  int32_t span;          // the larger of them in whole mask texels, at least 1
};

StampKernel MakeKernel(const BrushMaskLevel& level, const BrushStamp& stamp, const Footprint& f) {
  StampKernel k;
  k.padded = level.padded.data();
  k.stride = level.stride;
  k.gridMax = GridMax(level);
  k.clearance = level.clearance.data();
  k.depth = level.depth.data();
  std::memcpy(&k.packedTarget, stamp.target, 4);
  k.target = Spread(k.packedTarget);
  k.opacity = stamp.opacity;
  k.stepX = ToFixed(f.mxPerX), k.stepY = ToFixed(f.myPerX);
  k.span = std::max({std::abs(k.stepX), std::abs(k.stepY), 1});
  return k;
}

// The texels first..last (from the footprint's x0) of one row that the footprint can reach,
// and the fixed-point mask point of the first.
struct RowSpan {
  int first, last;
  int32_t fx, fy;
};

// False when the row misses the footprint.
bool ClipRow(const Footprint& f, const StampKernel& k, const BrushStamp& stamp, int y,
             RowSpan& row) {
  float dx = float(f.x0) + 0.5f - stamp.center.x, dy = float(y) + 0.5f - stamp.center.y;
  float mx = dx * f.mxPerX + dy * f.mxPerY + f.origin;
  float my = dx * f.myPerX + dy * f.myPerY + f.origin;
  float lo = 0.0f, hi = float(f.x1 - f.x0 - 1);
  // Outside (0, gridEdge) every sample falls on the zero border.
  Narrow(mx, f.mxPerX, 0.0f, f.gridEdge, lo, hi);
  Narrow(my, f.myPerX, 0.0f, f.gridEdge, lo, hi);
  if (hi < lo) return false;
  int first = std::max(0, int(std::floor(lo)));
  int last = std::min(f.x1 - f.x0 - 1, int(std::ceil(hi)));
  int32_t fx = ToFixed(mx + float(first) * f.mxPerX), fy = ToFixed(my + float(first) * f.myPerX);
  // The float bounds may be a step wide of the grid at either end; trim them exactly.
  while (first <= last && !OnGrid(fx, fy, k.gridMax)) ++first, fx += k.stepX, fy += k.stepY;
  while (last >= first &&
         !OnGrid(fx + (last - first) * k.stepX, fy + (last - first) * k.stepY, k.gridMax))
    --last;
  row = {first, last, fx, fy};
  return true;
}

// Paints one row's span from `texel` (the span's first texel), widening [rowFirst, rowLast]
// to the canvas columns that changed.
inline void PaintRow(const StampKernel& kernel, uint8_t* texel, const RowSpan& row, int x0,
                     int& rowFirst, int& rowLast) {
  // Copied out: stores through the canvas's bytes could alias anything the compiler would
  // otherwise keep in registers.
  const uint8_t* padded = kernel.padded;
  const int stride = kernel.stride;
  [[maybe_unused]] const int32_t gridMax = kernel.gridMax;  // for the assertion
  const uint8_t* clearance = kernel.clearance;
  const uint8_t* depth = kernel.depth;
  const uint32_t packedTarget = kernel.packedTarget;
  const uint64_t target = kernel.target;
  const uint32_t opacity = kernel.opacity;
  const int32_t stepX = kernel.stepX, stepY = kernel.stepY, span = kernel.span;
  const int last = row.last;
  int32_t fx = row.fx, fy = row.fy;
  int first = rowFirst, end = rowLast;
  for (int i = row.first; i <= last; ++i, texel += 4, fx += stepX, fy += stepY) {
    assert(OnGrid(fx, fy, gridMax));
    uint32_t coverage = SampleMask(padded, stride, fx, fy);
    if (coverage == 0) {
      // A step moves the sample at most `span` mask texels, and a sample reads texels less
      // than 2 from its own, so `leap` more steps cannot reach paint `clear` texels away.
      int32_t clear = clearance[size_t(fy >> 16) * size_t(stride) + size_t(fx >> 16)];
      if (clear <= 2) continue;
      int32_t leap = (clear - 2) * kFixedOne / span;
      i += leap, texel += ptrdiff_t(4) * leap, fx += leap * stepX, fy += leap * stepY;
      continue;
    }
    if (coverage == 255 && opacity == 255) {
      // Solid paint: as with bare mask, `run` more steps stay on it, and all of them (and
      // this one) take the colour as it is.
      int32_t solid = depth[size_t(fy >> 16) * size_t(stride) + size_t(fx >> 16)];
      int32_t run = solid > 2 ? std::min((solid - 2) * kFixedOne / span, last - i) : 0;
      uint8_t* t = texel;
      for (int32_t k = 0; k <= run; ++k, t += 4) {
        uint32_t before;
        std::memcpy(&before, t, 4);
        if (before == packedTarget) continue;
        std::memcpy(t, &packedTarget, 4);
        first = std::min(first, x0 + i + k);
        end = x0 + i + k;
      }
      i += run, texel += ptrdiff_t(4) * run, fx += run * stepX, fy += run * stepY;
      continue;
    }
    uint32_t alpha = Div255(coverage * opacity), keep = 255 - alpha;
    uint32_t before;
    std::memcpy(&before, texel, 4);
    uint32_t after =
        alpha == 255 ? packedTarget : Gather(Div255Lanes(Spread(before) * keep + target * alpha));
    if (after == before) continue;
    std::memcpy(texel, &after, 4);
    first = std::min(first, x0 + i);
    end = x0 + i;
  }
  rowFirst = first, rowLast = end;
}

}  // namespace

void PackRgba(const Rgba& color, uint8_t out[4]) {
  const float channels[4] = {color.r, color.g, color.b, color.a};
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(std::lround(Clamp01(channels[i]) * 255.0f));
}

PixelRect StampBrush(Texture& canvas, const BrushMask& mask, const BrushStamp& stamp) {
  if (!(stamp.size >= kMinSize) || !std::isfinite(stamp.size) || stamp.opacity == 0) return {};
  if (!std::isfinite(stamp.center.x) || !std::isfinite(stamp.center.y)) return {};
  const BrushMaskLevel& level = mask.LevelFor(stamp.size);
  const Footprint f = PlaceFootprint(canvas, level, stamp);
  const StampKernel kernel = MakeKernel(level, stamp, f);

  int changedX0 = f.x1, changedY0 = f.y1, changedX1 = f.x0, changedY1 = f.y0;
  for (int y = f.y0; y < f.y1; ++y) {
    RowSpan row;
    if (!ClipRow(f, kernel, stamp, y, row)) continue;
    int rowFirst = f.x1, rowLast = f.x0 - 1;
    PaintRow(kernel, canvas.Texel(f.x0 + row.first, y), row, f.x0, rowFirst, rowLast);
    if (rowLast < rowFirst) continue;
    changedX0 = std::min(changedX0, rowFirst);
    changedX1 = std::max(changedX1, rowLast + 1);
    changedY0 = std::min(changedY0, y);
    changedY1 = y + 1;
  }
  if (changedX1 <= changedX0) return {};
  PixelRect rect{changedX0, changedY0, changedX1 - changedX0, changedY1 - changedY0};
  canvas.MarkDirty(rect);
  return rect;
}

}  // namespace ink
