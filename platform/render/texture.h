// An RGBA8 image on the CPU that the renderer mirrors on the GPU. Whoever writes pixels marks
// the changed rectangle; the renderer uploads only the union of the rectangles marked since
// its last upload (floor canvases change a few texels a hit, fonts never after baking).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ink {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;  // texels; y = 0 is the first row in memory
  bool Empty() const { return width <= 0 || height <= 0; }
};

class Texture {
 public:
  // Every texel set to `fill` (0xAABBGGRR as laid out in memory: r, g, b, a bytes).
  Texture(int width, int height, uint32_t fill = 0xffffffffu);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // width * height * 4 bytes, rows bottom to top in texture-coordinate order (row 0 is v = 0).
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  uint8_t* Texel(int x, int y) { return &pixels_[(size_t(y) * width_ + x) * 4]; }
  const uint8_t* Texel(int x, int y) const { return &pixels_[(size_t(y) * width_ + x) * 4]; }

  // Grows the pending upload rectangle (clipped to the image) and bumps the version.
  void MarkDirty(PixelRect rect);
  void MarkAllDirty() { MarkDirty({0, 0, width_, height_}); }
  // The pending rectangle, cleared: the renderer calls this when it uploads. The pending
  // rectangle is upload bookkeeping, not part of the image, so a const texture hands it over.
  PixelRect TakeDirty() const;
  const PixelRect& Dirty() const { return dirty_; }
  // Changes with every MarkDirty; lets a cache notice a texture it has not uploaded yet.
  uint64_t Version() const { return version_; }

  // Linear filtering and repeat wrapping unless told otherwise (fonts and UI: clamp).
  bool clampToEdge = false;
  bool nearestFilter = false;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  mutable PixelRect dirty_;
  uint64_t version_ = 1;
};

}  // namespace ink
