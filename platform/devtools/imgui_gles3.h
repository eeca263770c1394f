// Dear ImGui's draw lists drawn with OpenGL ES 3. Debian's libimgui ships its GL backend
// built for desktop GL (it loads libGL itself), which an ES context cannot use, so the
// overlay draws ImGui's triangles with this small renderer of its own.
#pragma once

#include "platform/services/result.h"

struct ImDrawData;

namespace ink {

class ImGuiGles3 {
 public:
  ImGuiGles3() = default;
  ImGuiGles3(const ImGuiGles3&) = delete;
  ImGuiGles3& operator=(const ImGuiGles3&) = delete;
  ~ImGuiGles3();

  // The program, buffers and the current ImGui context's font texture; a GL ES 3 context must
  // be current, and stay so until this is destroyed.
  Result<void> Init();
  // Into the bound framebuffer of framebufferWidth x framebufferHeight pixels. Leaves the GL
  // state it touches as it found it.
  void Draw(const ImDrawData& data, int framebufferWidth, int framebufferHeight);

 private:
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
  int projectionAt_ = -1, textureAt_ = -1;
};

}  // namespace ink
