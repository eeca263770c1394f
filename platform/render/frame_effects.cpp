// Post effects of one frame: the effect programs built on first use, a camera's image
// started from the frame under it, and the pass that copies the image back through a shader.
#include <string>

#include "platform/render/effect_material.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/image_effect.h"
#include "platform/services/log.h"

namespace ink {

// The effect's program, built on first use; an unknown name is reported once and shows the
// image unchanged.
const EffectProgram* FrameDrawer::Effect(std::string_view name) {
  if (name.empty()) name = "copy";
  for (auto& [n, p] : s_.effectPrograms) {
    if (n == name) return &p;
  }
  if (!s_.reportedEffects.contains(name)) {
    Result<EffectProgram> program = BuildEffectProgram(name);
    if (program) {
      s_.effectPrograms.emplace_back(std::string(name), program.Value());
      return &s_.effectPrograms.back().second;
    }
    scene_.log().Error("render", program.Error() + "; the image is shown unchanged");
    s_.reportedEffects.emplace(name);
  }
  return name == "copy" ? nullptr : Effect("copy");
}

// A shader of content, built on first use under its content name; one that does not build is
// reported once and shows the image unchanged.
const EffectProgram* FrameDrawer::Effect(const EffectShader& shader) {
  constexpr std::string_view kPrefix = "asset:";
  for (auto& [n, p] : s_.effectPrograms) {
    // Compared in place: this runs every frame the effect shows, and must not allocate.
    std::string_view name = n;
    if (name.starts_with(kPrefix) && name.substr(kPrefix.size()) == shader.name) return &p;
  }
  std::string key = std::string(kPrefix) + shader.name;
  if (!s_.reportedEffects.contains(key)) {
    Result<EffectProgram> program = BuildEffectProgram(shader.name, shader.source);
    if (program) {
      s_.effectPrograms.emplace_back(std::move(key), program.Value());
      return &s_.effectPrograms.back().second;
    }
    scene_.log().Error("render", program.Error() + "; the image is shown unchanged");
    s_.reportedEffects.emplace(std::move(key));
  }
  return Effect("copy");
}

// Copies the camera's image from the effect target to the frame through the effect's shader,
// or through its material's when it has one.
bool FrameDrawer::RunEffect(ImageEffect& effect, const CameraView& view, GLuint frameBuffer,
                            int width, int height) {
  if (effect.onRenderImage) effect.onRenderImage(effect);
  s_.effect.Resolve(view.x, view.y, view.width, view.height);
  const EffectMaterial* material =
      effect.material && effect.material->shader ? effect.material.get() : nullptr;
  const EffectProgram* program = material ? Effect(*material->shader) : Effect(effect.shader);
  if (!program) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glViewport(view.x, view.y, view.width, view.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(program->id);
  glUniform2f(program->imageSize, float(width), float(height));
  glUniform4f(program->uvRect, float(view.x) / float(width), float(view.y) / float(height),
              float(view.width) / float(width), float(view.height) / float(height));
  auto setProperties = [&](const auto& properties) {
    for (const auto& [name, value] : properties) {
      GLint location = glGetUniformLocation(program->id, name.c_str());
      if (location >= 0) glUniform1f(location, value);
    }
  };
  if (material) {
    setProperties(material->properties);
  } else {
    setProperties(effect.properties);
  }
  glBindTexture(GL_TEXTURE_2D, s_.effect.color);
  glBindVertexArray(s_.effectVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  ++stats_.drawCalls;
  return true;
}

// The frame under the camera's viewport, copied into its multisampled image: resolved into
// the image's texture, then drawn back through the copy shader, as GL ES cannot blit into
// multisampled buffers.
void FrameDrawer::StartEffectImage(const CameraView& view, GLuint frameBuffer) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s_.effect.resolved);
  glBlitFramebuffer(view.x, view.y, view.x + view.width, view.y + view.height, view.x, view.y,
                    view.x + view.width, view.y + view.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (s_.effect.samples <= 1) return;
  const EffectProgram* copy = Effect("copy");
  if (!copy) return;
  glBindFramebuffer(GL_FRAMEBUFFER, s_.effect.framebuffer);
  glViewport(view.x, view.y, view.width, view.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(copy->id);
  const float w = float(s_.effect.width), h = float(s_.effect.height);
  glUniform2f(copy->imageSize, w, h);
  glUniform4f(copy->uvRect, float(view.x) / w, float(view.y) / h, float(view.width) / w,
              float(view.height) / h);
  glBindTexture(GL_TEXTURE_2D, s_.effect.color);
  glBindVertexArray(s_.effectVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace ink
