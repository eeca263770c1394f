// An OpenGL ES 3 context without a display, for screenshots, render tests and benchmarks:
// SDL's offscreen video driver, which Mesa backs with EGL (llvmpipe when there is no GPU).
// The renderer draws into its own framebuffer then, so the hidden window's size is moot.
#pragma once

#include <memory>
#include <string>

#include "platform/services/result.h"

namespace ink {

class OffscreenContext {
 public:
  // Makes the context current; fails with the reason when none can be made. SDL's video
  // must not be running on another driver in this process.
  static Result<std::unique_ptr<OffscreenContext>> Create();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  // Everything drawn with the context (a scene's Graphics) must be gone first.
  ~OffscreenContext();

  // The GL_RENDERER string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  std::string RendererName() const;

 private:
  OffscreenContext() = default;
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
};

}  // namespace ink
