// The OpenGL ES 3 renderer: a scene module that draws the render world in the Render phase.
// Cameras in order of depth, each with its viewport, clear mode and post effect; opaque
// geometry batched by shader, texture and mesh and drawn instanced; then blended geometry
// back to front, particles, and last the overlay the UI filled. Absent headless.
//
// A GL ES 3 context must be current when the renderer is attached and stay current for the
// rest of the scene's life (its GPU objects go with the scene).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/services/result.h"

namespace ink {

struct GraphicsState;

// Where the frame goes: the window's own framebuffer, or one the renderer owns (screenshots,
// tests, benchmarks), sized like Screen::Of(scene).
enum class RenderTarget { Window, Offscreen };

struct GraphicsStats {
  int drawCalls = 0;      // geometry, particles and overlay, all cameras
  int objects = 0;        // mesh renderers and body parts drawn (each camera counts once)
  int64_t triangles = 0;  // of those objects, at the detail drawn
  int particles = 0;
  int overlayQuads = 0;
  uint64_t texelsUploaded = 0;  // texture texels sent to the GPU this frame
  // The passes before the cameras' geometry, not in drawCalls (nor in CountFrameCost): the
  // shadow map's calls and triangles, and the skies drawn.
  int shadowCalls = 0;
  int64_t shadowTriangles = 0;
  int skyCalls = 0;
};

// What the renderer spends on a frame's looks: samples a pixel (as many as the driver has, up
// to this many) and the directional light's shadows. Lower settings draw the same frame,
// plainer: for slow renderers, and for measuring what each costs.
struct GraphicsQuality {
  int samples = 4;
  bool shadows = true;
};

// What a frame hook draws into: the frame's framebuffer (0: the window's), bound when the
// hook runs, and its size in pixels.
struct FrameTarget {
  uint32_t framebuffer = 0;
  int width = 0, height = 0;
};
// Drawn over the finished frame, after the UI's overlay (developer tools). A hook restores the
// GL state it changes; what it draws is not counted in GraphicsStats.
using FrameHook = std::function<void(const FrameTarget&)>;

class Graphics : public SceneModule {
 public:
  // Adds the renderer to the scene (or finds the one it has); fails with the reason when the
  // GL side cannot be set up.
  static Result<Graphics*> Attach(Scene& scene, RenderTarget target, GraphicsQuality quality = {});
  // The scene's renderer, or null when it has none (headless).
  static Graphics* Find(Scene& scene);

  Graphics(Scene& scene, RenderTarget target, GraphicsQuality quality);
  ~Graphics() override;

  void Render() override;

  // The last frame as RGBA8 rows from the bottom up (as GL reads them), FrameWidth() x
  // FrameHeight() pixels: the screen's size when it was drawn.
  void ReadPixels(std::vector<uint8_t>& rgba) const;
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  const GraphicsStats& Stats() const { return stats_; }
  // Blocks until the GPU has finished the frame: for timing it, not for drawing.
  void WaitForGpu() const;

  // Hooks run in the order added, at the end of every Render; the id removes one again.
  int AddFrameHook(FrameHook hook);
  void RemoveFrameHook(int id);

 private:
  Result<void> Init();

  Scene& scene_;
  RenderTarget target_;
  GraphicsQuality quality_;
  std::unique_ptr<GraphicsState> state_;
  GraphicsStats stats_;
  int frameWidth_ = 0, frameHeight_ = 0;
  std::vector<std::pair<int, FrameHook>> hooks_;
  int nextHookId_ = 1;
};

}  // namespace ink
