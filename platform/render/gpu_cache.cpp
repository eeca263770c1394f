/*
 * Keeps GL copies of meshes and textures so that a source drawn again costs a map lookup instead
 * of an upload. Each Get finds the entry by the source's address, stamps it with the caller's
 * frame number and uploads what is missing or out of date. The sweeps and the destructors delete
 * the GL names, so a GL context must be current for them as much as for Get.
 */
#include "platform/render/gpu_cache.h"

#include <cstddef>

#include "platform/render/gl_programs.h"

namespace ink {
namespace {

// Records into the bound VAO and reads from the bound GL_ARRAY_BUFFER, so Get binds both before
// calling this.
void SetVertexLayout() {
  const auto stride = GLsizei(sizeof(MeshVertex));
  glEnableVertexAttribArray(kAttrPosition);
  glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        BufferOffset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kAttrNormal);
  glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        BufferOffset(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(kAttrUv);
  glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                        BufferOffset(offsetof(MeshVertex, uv)));
}

// Leaves the ids in `m` stale, so a caller must reset or erase the entry afterwards.
void FreeMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vertices);
  glDeleteBuffers(1, &m.indices);
}

}  // namespace

MeshCache::~MeshCache() {
  for (auto& [_, m] : meshes_) FreeMesh(m);
}

// The reference outlives later insertions, since unordered_map never moves its elements, but not
// the erase in DropExpired.
const GpuMesh& MeshCache::Get(const std::shared_ptr<const Mesh>& mesh, uint64_t frame) {
  GpuMesh& m = meshes_[mesh.get()];
  if (m.vao && m.source.expired()) {
    FreeMesh(m);
    m = {};
  }
  m.lastUsed = frame;
  if (m.vao) return m;
  m.source = mesh;
  m.serial = ++uploads_;
  m.indexCount = GLsizei(mesh->indices.size());
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->vertices.size() * sizeof(MeshVertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  SetVertexLayout();
  glGenBuffers(1, &m.indices);
  // The index buffer binding is part of the VAO, so it is made while the VAO is bound and stays
  // bound until the VAO is released below.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  // Slots 3 to 12, the whole of Instance; divisor 1 steps them once per instance rather than per
  // vertex.
  for (GLuint a = kAttrModel; a <= kAttrLook; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return m;
}

void MeshCache::DropExpired() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      FreeMesh(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

TextureCache::~TextureCache() {
  for (auto& [_, e] : textures_) glDeleteTextures(1, &e.id);
}

GLuint TextureCache::Get(const Texture& texture, uint64_t frame) {
  Entry& e = textures_[&texture];
  e.lastUsed = frame;
  Upload(texture, e);
  return e.id;
}

void TextureCache::Upload(const Texture& texture, Entry& e) {
  PixelRect dirty = texture.TakeDirty();
  // glTexSubImage2D cannot change a texture's size, so a resized image takes the whole-upload path
  // under its old name.
  bool fresh = !e.id || e.width != texture.Width() || e.height != texture.Height();
  if (!fresh && dirty.Empty()) return;
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (fresh) {
    e.width = texture.Width();
    e.height = texture.Height();
    GLint filter = texture.nearestFilter ? GL_NEAREST : GL_LINEAR;
    GLint wrap = texture.clampToEdge ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    // No mipmaps are uploaded, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.Pixels());
    uploadedTexels_ += uint64_t(e.width) * uint64_t(e.height);
    return;
  }
  // The rectangle's rows lie a full image width apart in memory. For an 8x8 rectangle in a 64-wide
  // image, GL takes 8 texels and skips 56 to reach the next row.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.Width());
  glTexSubImage2D(GL_TEXTURE_2D, 0, dirty.x, dirty.y, dirty.width, dirty.height, GL_RGBA,
                  GL_UNSIGNED_BYTE, texture.Texel(dirty.x, dirty.y));
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  uploadedTexels_ += uint64_t(dirty.width) * uint64_t(dirty.height);
}

void TextureCache::ReleaseUnused(uint64_t frame) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // Unsigned, so `frame` must not be behind lastUsed. An entry last used in frame 100 survives a
    // sweep at 400 and goes at 401.
    if (frame - it->second.lastUsed > kUnusedFramesBeforeRelease) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ink
