// What drawing the render world as it stands would cost the renderer: its draw calls and
// triangles, counted the way the GL renderer batches and culls, without any GL. Headless runs
// report it, so that any run shows what its frames would take to draw.
#pragma once

#include <cstdint>

namespace ink {

class Scene;

struct FrameCost {
  int drawCalls = 0;
  int64_t triangles = 0;
  // The passes before the cameras, as GraphicsStats keeps them apart: the shadow map's calls
  // and triangles, and the skies.
  int shadowCalls = 0;
  int64_t shadowTriangles = 0;
  int skyCalls = 0;
};

// At the screen's size (Screen::Of(scene)); the same figures as Graphics::Stats() for a frame
// drawn now.
FrameCost CountFrameCost(Scene& scene);

}  // namespace ink
