// The shapes a brush stamps: 128 x 128 alpha masks of paint splats, drawn procedurally once
// (from fixed seeds, so every run and every machine paints the same splats) and shared.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ink {

struct BrushMask {
  static constexpr int kSize = 128;
  // One zero texel on every side, so a bilinear sample may reach one texel past the edge
  // without a bounds check.
  static constexpr int kStride = kSize + 2;

  std::array<uint8_t, kStride * kStride> padded{};

  uint8_t At(int x, int y) const { return padded[(y + 1) * kStride + (x + 1)]; }
  void Set(int x, int y, uint8_t alpha) { padded[(y + 1) * kStride + (x + 1)] = alpha; }
};

// "splat0" .. "splat3" (a blob with droplets, a star-like splash, a thrown streak, a cluster
// of drops) and "round" (a soft disc). An empty name is the round brush.
std::span<const std::string_view> BrushTextureNames();
// The shared mask of that name, or null for a name that is not a brush texture.
const BrushMask* FindBrushMask(std::string_view name);

}  // namespace ink
