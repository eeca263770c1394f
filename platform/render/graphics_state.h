// The renderer's state between frames: its programs, GPU caches and buffers, and the draw
// lists it refills every frame without allocating. Internal to the renderer.
#pragma once

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/gl_programs.h"
#include "platform/render/gpu_cache.h"
#include "platform/scene/math.h"

namespace ink {

class Camera;

// What one drawn object hands the GPU, laid out as the mesh programs' instance attributes.
struct Instance {
  Mat4 model;
  glm::mat3 normalMatrix;
  Rgba color;
  Rgba emission;
  Vec4 look{0.0f};  // rim light and eyes (body parts), surface pattern, unused
};
static_assert(sizeof(Instance) == (16 + 9 + 4 + 4 + 4) * sizeof(float));

struct DrawItem {
  // Batching key, in sort order: material slot, shader, texture, mesh. The slot comes first
  // so that a renderer's later slots draw over its earlier ones.
  uint32_t slot = 0;
  uint32_t shader = 0;
  GLuint texture = 0;
  const GpuMesh* mesh = nullptr;
  uint32_t layerBit = 1;  // its node's layer, for the cameras' culling masks
  bool blended = false;
  bool caster = false;  // drawn into the shadow map: opaque, first slot, not flat
  Vec3 centre{0.0f};    // world space, for culling and back-to-front order
  float radius = 0.0f;
  Instance instance;
};

struct ParticleVertex {
  Vec4 positionSize;
  Rgba color;
};

// One emitter's particles in the particle buffer, drawn by the cameras that see its layer.
struct ParticleRun {
  uint32_t first = 0, count = 0, layerBit = 1;
};

struct OverlayVertex {
  Vec2 position;
  Vec2 uv;
  Rgba color;
  float textured;  // 0 for a plain quad, which then fits in any texture's run
};

// An RGBA8 texture clamped at its edges, filled from `rgba` (or left undefined when null).
GLuint MakeTexture(int width, int height, const uint8_t* rgba, GLint filter);

// A framebuffer the renderer owns. With more than one sample it draws into multisampled
// buffers and `Resolve` averages them into the colour texture, which a post effect samples
// and the frame is read back from; with one, it draws straight into the texture.
struct ImageTarget {
  GLuint framebuffer = 0, colorBuffer = 0, depth = 0;  // what is drawn into
  GLuint resolved = 0, color = 0;                      // the single-sample image
  int width = 0, height = 0, samples = 1;

  void Resize(int w, int h, int sampleCount);  // keeps the target when nothing changed
  void Resolve(int x, int y, int w, int h) const;
  void Resolve() const { Resolve(0, 0, width, height); }
  void Free();
};

// The depth image the scenery's shadows are read from, drawn from the light.
struct ShadowTarget {
  GLuint framebuffer = 0, depth = 0;
  int size = 0;

  void Make(int texels);
  void Free();
};

// A vertex buffer rewritten every frame. It keeps its storage and grows by doubling: fresh
// storage each frame costs more than the copy (a software driver clears every new page).
struct StreamBuffer {
  GLuint id = 0;
  size_t capacity = 0;

  template <class T>
  void Upload(const std::vector<T>& data) {
    const size_t bytes = data.size() * sizeof(T);
    glBindBuffer(GL_ARRAY_BUFFER, id);
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data.data());
  }
};

struct GraphicsState {
  std::array<MeshProgram, 3> meshPrograms;  // by ShaderKind
  ParticleProgram particleProgram;
  OverlayProgram overlayProgram;
  std::vector<std::pair<std::string, EffectProgram>> effectPrograms;
  std::set<std::string, std::less<>> reportedEffects;
  std::set<std::string, std::less<>> reportedTextures;

  MeshCache meshes;
  TextureCache textures;
  GLuint white = 0, sprite = 0;
  StreamBuffer instanceBuffer, particleBuffer, overlayBuffer;
  GLuint quadCorners = 0, particleVao = 0, overlayVao = 0, effectVao = 0;
  ImageTarget frame;   // RenderTarget::Offscreen only
  ImageTarget effect;  // the image of a camera with a post effect
  int samples = 1;     // of the frame and the effect image
  ShadowTarget shadow;
  ShadowProgram shadowProgram;
  SkyProgram skyProgram;
  uint64_t frameNumber = 0;

  std::vector<Camera*> cameras;
  std::vector<DrawItem> opaque, blended;
  std::vector<uint32_t> visible;  // indices into a draw list, for the current camera
  std::vector<uint32_t> casters;  // indices into the opaque list, for the shadow map
  std::vector<float> depths;      // parallel to the blended list
  std::vector<Instance> instances;
  std::vector<ParticleVertex> particles;
  std::vector<ParticleRun> particleRuns;
  std::vector<OverlayVertex> overlay;
  ~GraphicsState();
};

}  // namespace ink
