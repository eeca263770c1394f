// The GPU's copies of CPU meshes and textures, made on first use and kept by address.
// A mesh entry remembers its mesh weakly, so a mesh freed and another allocated at the same
// address is uploaded afresh; a texture uploads only the rectangle marked since its last
// upload, and an entry unused for a while is let go (a later use uploads the whole image).
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace ink {

// A byte offset into the bound buffer, in the pointer GL's attribute calls take it as.
inline const void* BufferOffset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's form
}

struct GpuMesh {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
  // In the order of first upload: batches sort by it, not by address, so that the draw order
  // (and with it the pixels where surfaces meet) is the same in every run.
  uint64_t serial = 0;
  std::weak_ptr<const Mesh> source;
  uint64_t lastUsed = 0;
};

class MeshCache {
 public:
  MeshCache() = default;
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;
  ~MeshCache();

  // The mesh's VAO; its per-instance attributes are enabled, and pointed at a buffer by the
  // renderer for each batch.
  const GpuMesh& Get(const std::shared_ptr<const Mesh>& mesh, uint64_t frame);
  // Frees the buffers of meshes that no longer exist.
  void DropExpired();
  size_t Size() const { return meshes_.size(); }

 private:
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  uint64_t uploads_ = 0;
};

class TextureCache {
 public:
  static constexpr uint64_t kUnusedFramesBeforeRelease = 300;

  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();

  // The texture's GL name, its pending rectangle uploaded first.
  GLuint Get(const Texture& texture, uint64_t frame);
  void ReleaseUnused(uint64_t frame);
  // Texels uploaded since the cache was made; tests read it to see a sub-rectangle upload.
  uint64_t UploadedTexels() const { return uploadedTexels_; }

 private:
  struct Entry {
    GLuint id = 0;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };
  void Upload(const Texture& texture, Entry& entry);

  std::unordered_map<const Texture*, Entry> textures_;
  uint64_t uploadedTexels_ = 0;
};

}  // namespace ink
