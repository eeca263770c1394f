// Rectangles and layout spaces of the screen-space UI. A layout space is where one rect node
// lays out its children: canvas units, scaled about the node's pivot by its local scale, and
// mapped to window pixels (origin bottom left) by pixel = offset + scale * point.
#pragma once

#include <algorithm>

#include "platform/scene/math.h"

namespace ink {

struct UiRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // bottom left corner and size

  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included, so a tap on the border of two buttons goes to the one on top.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  // The rectangle with corners a and b in any order.
  static UiRect Spanning(Vec2 a, Vec2 b) {
    Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

struct UiSpace {
  UiRect rect;       // what children lay out against, in this space's units
  Vec2 pivot{0.0f};  // the owner's pivot point, in this space's units
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};

  Vec2 ToPixels(Vec2 p) const { return offset + scale * p; }
  UiRect PixelRect() const { return UiRect::Spanning(ToPixels(rect.Min()), ToPixels(rect.Max())); }
};

}  // namespace ink
