// Screen-space quads in window pixels (origin bottom left), drawn after every camera in the
// order they were added: the UI fills this each frame, the renderer draws and keeps it.
#pragma once

#include <vector>

#include "platform/scene/math.h"

namespace ink {

class Texture;

struct OverlayQuad {
  Vec2 min{0.0f};  // pixels, bottom left corner
  Vec2 max{0.0f};  // pixels, top right corner
  Vec2 uvMin{0.0f};
  Vec2 uvMax{1.0f};
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  const Texture* texture = nullptr;  // null: plain colour; alpha-blended either way
};

class Overlay {
 public:
  void Clear() { quads_.clear(); }  // keeps the capacity: no allocation in steady state
  void Add(const OverlayQuad& quad) { quads_.push_back(quad); }
  const std::vector<OverlayQuad>& Quads() const { return quads_; }

 private:
  std::vector<OverlayQuad> quads_;
};

}  // namespace ink
