// The framebuffers the renderer owns: the frame and post-effect images, multisampled when
// the driver can, and the light's depth image for shadows.
#include "platform/render/graphics_state.h"

namespace ink {

GLuint MakeTexture(int width, int height, const uint8_t* rgba, GLint filter) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

namespace {

GLuint MakeRenderbuffer(GLenum format, int samples, int width, int height) {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  glBindRenderbuffer(GL_RENDERBUFFER, id);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, format, width,
                                   height);
  return id;
}

}  // namespace

void ImageTarget::Resize(int w, int h, int sampleCount) {
  if (framebuffer && w == width && h == height && sampleCount == samples) return;
  Free();
  width = w;
  height = h;
  samples = sampleCount;
  color = MakeTexture(w, h, nullptr, GL_NEAREST);
  depth = MakeRenderbuffer(GL_DEPTH_COMPONENT24, samples, w, h);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (samples > 1) {
    colorBuffer = MakeRenderbuffer(GL_RGBA8, samples, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glGenFramebuffers(1, &resolved);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  } else {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    resolved = framebuffer;
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void ImageTarget::Resolve(int x, int y, int w, int h) const {
  if (samples <= 1) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
  glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void ImageTarget::Free() {
  if (!framebuffer) return;
  if (resolved != framebuffer) glDeleteFramebuffers(1, &resolved);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &depth);
  if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
  glDeleteTextures(1, &color);
  framebuffer = colorBuffer = depth = resolved = color = 0;
}

void ShadowTarget::Make(int texels) {
  Free();
  size = texels;
  glGenTextures(1, &depth);
  glBindTexture(GL_TEXTURE_2D, depth);
  // Sixteen bits hold the light's box to under a millimetre, in half the memory of 24 (which
  // a software renderer keeps in 32), and every texel is written and read each frame.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, texels, texels, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  // Compared with linear filtering: a lookup blends the comparisons of the four nearest
  // texels, so a shadow's edge is soft over a texel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

void ShadowTarget::Free() {
  if (!framebuffer) return;
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &depth);
  framebuffer = depth = 0;
  size = 0;
}

}  // namespace ink
