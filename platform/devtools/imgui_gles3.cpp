/*
 * Draws ImGui's triangles with one shader program, one vertex and one index buffer, and a font
 * texture. Init creates these GL objects and must succeed before Draw uses them; the destructor
 * releases them. Draw brackets its work with SavedState, whose constructor reads the host's GL
 * state and whose destructor restores it on leaving the function. In between, it uploads each draw
 * list into the same two buffers and issues one scissored, indexed draw per visible command.
 */
#include "platform/devtools/imgui_gles3.h"

#include <GLES3/gl3.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ink {
namespace {

// The three attribute locations must match the indices Draw passes to glVertexAttribPointer. GLSL
// ES wants #version on the very first line, so the raw string opens with it directly.
constexpr const char* kVertex = R"(#version 300 es
uniform mat4 projection;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = uv;
  vColor = color;
  gl_Position = projection * vec4(position, 0.0, 1.0);
})";

// Shapes without an image sample a white texel of the font atlas, so this one multiplication
// serves text, images and plain fills.
constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D image;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
  outColor = vColor * texture(image, vUv);
})";

// On success the caller owns the shader and must delete it. On failure it is deleted here and the
// driver's log, cut to 511 characters, goes into the error; the zeroed buffer keeps an empty log a
// valid string.
Result<GLuint> Compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[512] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  glDeleteShader(shader);
  return Failure{std::string("the overlay's shader did not compile: ") + log};
}

// The state Draw changes, read before and put back after.
struct SavedState {
  GLint program, vao, arrayBuffer, texture, activeTexture, viewport[4], scissor[4];
  GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
  GLboolean blend, cull, depth, scissorTest;

  SavedState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // Texture bindings belong to a unit, so unit 0, the one Draw uses, is selected before its
    // binding is read. The host's active unit was saved just before.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqAlpha);
    blend = glIsEnabled(GL_BLEND);
    cull = glIsEnabled(GL_CULL_FACE);
    depth = glIsEnabled(GL_DEPTH_TEST);
    scissorTest = glIsEnabled(GL_SCISSOR_TEST);
  }
  ~SavedState() {
    glUseProgram(GLuint(program));
    // The index buffer binding is part of the vertex array, so this also brings back the host's
    // index buffer. The array buffer binding is not, and is restored separately.
    glBindVertexArray(GLuint(vao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    // Bound while unit 0 is still active; switching to the host's unit first would put this
    // texture on the wrong unit.
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(activeTexture));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glBlendEquationSeparate(GLenum(blendEqRgb), GLenum(blendEqAlpha));
    glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcAlpha),
                        GLenum(blendDstAlpha));
    Set(GL_BLEND, blend);
    Set(GL_CULL_FACE, cull);
    Set(GL_DEPTH_TEST, depth);
    Set(GL_SCISSOR_TEST, scissorTest);
  }
  static void Set(GLenum cap, GLboolean on) {
    if (on) {
      glEnable(cap);
    } else {
      glDisable(cap);
    }
  }
};

void* Offset(size_t bytes) {
  // With a buffer bound, GL takes the pointer argument as a byte offset into that buffer.
  return reinterpret_cast<void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's offsets
}

}  // namespace

ImGuiGles3::~ImGuiGles3() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  // GL ignores zero names here, so this holds even when Init stopped before creating the buffers.
  GLuint buffers[] = {vbo_, ibo_};
  glDeleteBuffers(2, buffers);
  if (font_) glDeleteTextures(1, &font_);
  // Keeps the atlas from holding the name of a deleted texture. GetIO needs a context, and ImGui's
  // may already be gone.
  if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
}

Result<void> ImGuiGles3::Init() {
  Result<GLuint> vertex = Compile(GL_VERTEX_SHADER, kVertex);
  if (!vertex) return Failure{vertex.Error()};
  Result<GLuint> fragment = Compile(GL_FRAGMENT_SHADER, kFragment);
  if (!fragment) {
    glDeleteShader(vertex.Value());
    return Failure{fragment.Error()};
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex.Value());
  glAttachShader(program_, fragment.Value());
  glLinkProgram(program_);
  // An attached shader is only marked for deletion and lives until the program goes, so both can
  // be released here whether or not the link worked.
  glDeleteShader(vertex.Value());
  glDeleteShader(fragment.Value());
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  // program_ stays set on this path, and the destructor deletes it.
  if (!linked) return Failure{"the overlay's shader did not link"};
  projectionAt_ = glGetUniformLocation(program_, "projection");
  textureAt_ = glGetUniformLocation(program_, "image");

  glGenVertexArrays(1, &vao_);
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  vbo_ = buffers[0];
  ibo_ = buffers[1];

  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // Builds the atlas if it is not built yet. The pixels remain the atlas's own and are not freed
  // here.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  // GL's default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
  // be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  // ImGui keeps a texture as a pointer-sized id; a GL name fits in one.
  io.Fonts->SetTexID(
      reinterpret_cast<ImTextureID>(uintptr_t(font_)));  // NOLINT(performance-no-int-to-ptr)
  // Vertex offsets are applied by moving the attribute pointers, so lists past 64K vertices
  // draw with 16-bit indices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.BackendRendererName = "inkcover_gles3";
  // GL keeps an error flag until it is read, so one check covers the setup calls above.
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    return Failure{"the overlay's GL setup failed (GL error " + std::to_string(error) + ")"};
  }
  return {};
}

void ImGuiGles3::Draw(const ImDrawData& data, int framebufferWidth, int framebufferHeight) {
  // Returns before any GL call, so an empty frame or a framebuffer without area costs nothing.
  if (framebufferWidth <= 0 || framebufferHeight <= 0 || data.CmdListsCount == 0) return;
  // Must come before the first state change below; it restores everything when it goes out of
  // scope.
  SavedState saved;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own source factor, GL_ONE, so coverage adds up: 0.5 drawn over an opaque pixel
  // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, framebufferWidth, framebufferHeight);

  // ImGui's space (top left origin, in its display units) onto the framebuffer.
  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // Column by column, as GL expects. The left edge maps to -1 and the right to 1, the top to 1 and
  // the bottom to -1: with l = 0 and r = 800, x = 200 becomes 0.5 - 1 = -0.5.
  const float projection[16] = {
      2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
      (t + b) / (b - t), 0, 1};
  glUseProgram(program_);
  glUniformMatrix4fv(projectionAt_, 1, GL_FALSE, projection);
  glUniform1i(textureAt_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Bound after vao_, because the vertex array bound at the time records it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);

  const ImVec2 scale = data.FramebufferScale;
  const auto stride = GLsizei(sizeof(ImDrawVert));
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size) * stride, list.VtxBuffer.Data,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size * sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      // User callbacks are not run; a command carrying one is skipped.
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const float x0 = (cmd.ClipRect.x - l) * scale.x, y0 = (cmd.ClipRect.y - t) * scale.y;
      const float x1 = (cmd.ClipRect.z - l) * scale.x, y1 = (cmd.ClipRect.w - t) * scale.y;
      // A clip rectangle without area shows nothing, and a negative size would be a GL error in
      // glScissor.
      if (x1 <= x0 || y1 <= y0) continue;
      // GL measures the scissor box from the bottom. In a 600 pixel high framebuffer, a clip from
      // y 40 to 100 becomes a box starting at 500 and 60 high.
      glScissor(GLint(x0), GLint(float(framebufferHeight) - y1), GLsizei(x1 - x0),
                GLsizei(y1 - y0));
      // OpenGL ES 3.0 has no draw call that takes a base vertex, so the three pointers are set
      // again for each command.
      const size_t base = size_t(cmd.VtxOffset) * sizeof(ImDrawVert);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                            Offset(base + offsetof(ImDrawVert, pos)));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            Offset(base + offsetof(ImDrawVert, uv)));
      // Normalized, so colour bytes 0 to 255 reach the shader as 0.0 to 1.0.
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            Offset(base + offsetof(ImDrawVert, col)));
      glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(cmd.GetTexID())));
      glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     Offset(cmd.IdxOffset * sizeof(ImDrawIdx)));
    }
  }
  glBindVertexArray(0);
}

}  // namespace ink
