/*
 * Fills a CPU image with one colour and tracks the texels awaiting upload as a single bounding
 * rectangle.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cassert>

namespace ink {

Texture::Texture(int width, int height, uint32_t fill)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(size_t(width_) * height_ * 4) {
  assert(width > 0 && height > 0);
  uint8_t bytes[4] = {uint8_t(fill), uint8_t(fill >> 8), uint8_t(fill >> 16), uint8_t(fill >> 24)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(bytes, bytes + 4, &pixels_[i]);
  // A new image starts wholly dirty, so the first upload covers it all.
  dirty_ = {0, 0, width_, height_};
}

void Texture::MarkDirty(PixelRect rect) {
  int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  int x1 = std::min(rect.x + rect.width, width_), y1 = std::min(rect.y + rect.height, height_);
  if (x1 <= x0 || y1 <= y0) return;
  // Merging takes the bounding box: {0, 0, 2, 2} and then {4, 4, 2, 2} leave {0, 0, 6, 6} pending.
  if (!dirty_.Empty()) {
    x0 = std::min(x0, dirty_.x);
    y0 = std::min(y0, dirty_.y);
    x1 = std::max(x1, dirty_.x + dirty_.width);
    y1 = std::max(y1, dirty_.y + dirty_.height);
  }
  dirty_ = {x0, y0, x1 - x0, y1 - y0};
  ++version_;
}

PixelRect Texture::TakeDirty() const {
  PixelRect taken = dirty_;
  dirty_ = {};
  return taken;
}

}  // namespace ink
