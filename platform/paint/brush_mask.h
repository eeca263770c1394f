// The shapes a brush stamps: 128 x 128 alpha masks of paint splats, drawn procedurally once
// (from fixed seeds, so every run and every machine paints the same splats) and shared, each
// with smaller copies so that a small stamp keeps its thin arms and droplets.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

// One size of a mask. One zero texel on every side lets a bilinear sample reach one texel
// past the edge without a bounds check.
struct BrushMaskLevel {
  int size = 0;    // texels a side
  int stride = 0;  // size + 2
  std::vector<uint8_t> padded;
  // For each texel of the padded grid, how many texels (a diagonal step counting as one) it
  // is from the nearest one with paint, at most 255: lets a stamp leap over bare stretches.
  std::vector<uint8_t> clearance;
  // The same for the nearest texel that is not solid paint (255): lets a stamp fill solid
  // stretches without sampling.
  std::vector<uint8_t> depth;

  uint8_t At(int x, int y) const { return padded[size_t(y + 1) * stride + size_t(x + 1)]; }
};

struct BrushMask {
  static constexpr int kSize = 128;
  static constexpr int kLevels = 4;  // 128, 64, 32 and 16 texels a side

  std::array<BrushMaskLevel, kLevels> levels;

  uint8_t At(int x, int y) const { return levels[0].At(x, y); }
  // The largest level with no more than two of its texels to a canvas texel, for a footprint
  // `size` canvas texels wide.
  const BrushMaskLevel& LevelFor(float size) const;
};

// "splat0" .. "splat3" (a blob with droplets, a star-like splash, a thrown streak, a cluster
// of drops) and "round" (a soft disc). An empty name is the round brush.
std::span<const std::string_view> BrushTextureNames();
// "a brush texture (round, splat0, ...)": what a load error says a field expected.
std::string ExpectedBrushTexture();
// The shared mask of that name, or null for a name that is not a brush texture.
const BrushMask* FindBrushMask(std::string_view name);

}  // namespace ink
