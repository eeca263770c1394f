// The renderer as a scene module: its GL objects made once, and each frame handed to a
// FrameDrawer over the render world.
#include "platform/render/graphics.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "platform/render/camera.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/graphics_state.h"
#include "platform/render/render_world.h"
#include "platform/render/screen.h"

namespace ink {
namespace {

// Together with the texture cache's limit of 300, an idle texture is released 301 to 600 frames
// after its last use.
constexpr uint64_t kSweepEveryFrames = 300;
constexpr int kSpriteSize = 32;

// A white disc, solid to half its radius and fading smoothly out to the rim: every
// particle's shape, a blob of paint rather than a glow.
GLuint MakeSpriteTexture() {
  // Every byte starts at 255 and the loop rewrites only alpha, so the fading rim stays white
  // instead of darkening.
  std::vector<uint8_t> texels(size_t(kSpriteSize) * kSpriteSize * 4, 255);
  for (int y = 0; y < kSpriteSize; ++y) {
    for (int x = 0; x < kSpriteSize; ++x) {
      // Maps texel centres to -1..1: with 32 texels, x = 0 gives -0.96875 and x = 16 gives
      // 0.03125.
      Vec2 d = (Vec2(float(x), float(y)) + 0.5f) / float(kSpriteSize) * 2.0f - 1.0f;
      // t is 1 up to half the radius and falls to 0 at the rim, and the next line smooths it. At
      // distance 0.75, t is 0.5, alpha is 0.5 and the stored byte 128.
      float t = Clamp01((1.0f - glm::length(d)) * 2.0f);
      float alpha = t * t * (3.0f - 2.0f * t);
      texels[size_t(y * kSpriteSize + x) * 4 + 3] = uint8_t(std::lround(alpha * 255.0f));
    }
  }
  return MakeTexture(kSpriteSize, kSpriteSize, texels.data(), GL_LINEAR);
}

// Stops at the first failure. Programs already built are in `s` by then, so the state's destructor
// deletes them.
Result<void> BuildPrograms(GraphicsState& s, bool shadows) {
  for (ShaderKind kind : {ShaderKind::Lit, ShaderKind::Unlit, ShaderKind::Fog}) {
    Result<MeshProgram> mesh = BuildMeshProgram(kind, shadows);
    if (!mesh) return Failure{mesh.Error()};
    s.meshPrograms[size_t(kind)] = mesh.Value();
  }
  Result<ParticleProgram> particle = BuildParticleProgram();
  if (!particle) return Failure{particle.Error()};
  s.particleProgram = particle.Value();
  Result<OverlayProgram> overlay = BuildOverlayProgram();
  if (!overlay) return Failure{overlay.Error()};
  s.overlayProgram = overlay.Value();
  Result<ShadowProgram> shadow = BuildShadowProgram();
  if (!shadow) return Failure{shadow.Error()};
  s.shadowProgram = shadow.Value();
  Result<SkyProgram> sky = BuildSkyProgram();
  if (!sky) return Failure{sky.Error()};
  s.skyProgram = sky.Value();
  return {};
}

// The textures, buffers and vertex arrays every frame draws with.
void MakeObjects(GraphicsState& s) {
  const uint8_t white[4] = {255, 255, 255, 255};
  s.white = MakeTexture(1, 1, white, GL_NEAREST);
  s.sprite = MakeSpriteTexture();
  // Only names are made here. The stream buffers keep capacity 0, so their first Upload with data
  // allocates the storage.
  GLuint buffers[4];
  glGenBuffers(4, buffers);
  s.instanceBuffer.id = buffers[0];
  s.particleBuffer.id = buffers[1];
  s.overlayBuffer.id = buffers[2];
  s.quadCorners = buffers[3];
  GLuint arrays[3];
  glGenVertexArrays(3, arrays);
  s.particleVao = arrays[0];
  s.overlayVao = arrays[1];
  s.effectVao = arrays[2];
}

// Particles: a quad's corners, and each particle's position, size and colour per instance.
void SetUpParticleArray(GraphicsState& s) {
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glBindVertexArray(s.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.quadCorners);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(kAttrCorner);
  glVertexAttribPointer(kAttrCorner, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // Each attribute pointer keeps the buffer that was bound when it was set, so changing the
  // binding here leaves the corners reading from quadCorners.
  glBindBuffer(GL_ARRAY_BUFFER, s.particleBuffer.id);
  const auto particleStride = GLsizei(sizeof(ParticleVertex));
  glEnableVertexAttribArray(kAttrParticle);
  glVertexAttribPointer(kAttrParticle, 4, GL_FLOAT, GL_FALSE, particleStride, nullptr);
  // The corner attribute has no divisor and steps per vertex, while these two step per particle.
  // They share slots 3 and 4 with the mesh's model matrix, which works because each VAO has its
  // own layout.
  glVertexAttribDivisor(kAttrParticle, 1);
  glEnableVertexAttribArray(kAttrParticleColor);
  glVertexAttribPointer(kAttrParticleColor, 4, GL_FLOAT, GL_FALSE, particleStride,
                        BufferOffset(offsetof(ParticleVertex, color)));
  glVertexAttribDivisor(kAttrParticleColor, 1);
}

// The slots are plain numbers here: 0 position, 1 uv, 2 colour, 3 the textured flag. The pointers
// stay valid when the buffer grows, because StreamBuffer replaces the storage and keeps the name.
void SetUpOverlayArray(GraphicsState& s) {
  glBindVertexArray(s.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.overlayBuffer.id);
  const auto overlayStride = GLsizei(sizeof(OverlayVertex));
  for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, overlayStride, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, overlayStride,
                        BufferOffset(offsetof(OverlayVertex, uv)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, overlayStride,
                        BufferOffset(offsetof(OverlayVertex, color)));
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, overlayStride,
                        BufferOffset(offsetof(OverlayVertex, textured)));
  glBindVertexArray(0);
}

}  // namespace

// Also runs after an Init that failed halfway: GL ignores the name 0 in these deletes. The mesh
// and texture caches are members, so they free their own objects after this body.
GraphicsState::~GraphicsState() {
  for (MeshProgram& p : meshPrograms) glDeleteProgram(p.id);
  glDeleteProgram(particleProgram.id);
  glDeleteProgram(overlayProgram.id);
  glDeleteProgram(shadowProgram.id);
  glDeleteProgram(skyProgram.id);
  for (auto& [_, p] : effectPrograms) glDeleteProgram(p.id);
  GLuint textures[] = {white, sprite};
  glDeleteTextures(2, textures);
  GLuint buffers[] = {instanceBuffer.id, particleBuffer.id, overlayBuffer.id, quadCorners};
  glDeleteBuffers(4, buffers);
  GLuint arrays[] = {particleVao, overlayVao, effectVao};
  glDeleteVertexArrays(3, arrays);
  frame.Free();
  effect.Free();
  shadow.Free();
}

// When the scene already has a renderer, it is returned as it is and `target` and `quality` are
// ignored. Init runs before AddModule, so a renderer that fails never joins the scene and is
// destroyed here.
Result<Graphics*> Graphics::Attach(Scene& scene, RenderTarget target, GraphicsQuality quality) {
  if (Graphics* existing = Find(scene)) return existing;
  auto graphics = std::make_unique<Graphics>(scene, target, quality);
  if (Result<void> ready = graphics->Init(); !ready) return Failure{ready.Error()};
  return &scene.AddModule(std::move(graphics));
}

Graphics* Graphics::Find(Scene& scene) {
  return scene.module<Graphics>();
}

Graphics::Graphics(Scene& scene, RenderTarget target, GraphicsQuality quality)
    : scene_(scene),
      target_(target),
      quality_(quality),
      state_(std::make_unique<GraphicsState>()) {}

// Defined here because unique_ptr needs the complete GraphicsState to delete it, and the header
// only declares that type.
Graphics::~Graphics() = default;

Result<void> Graphics::Init() {
  GraphicsState& s = *state_;
  if (Result<void> built = BuildPrograms(s, quality_.shadows); !built) return built;
  MakeObjects(s);
  SetUpParticleArray(s);
  SetUpOverlayArray(s);
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The inner max keeps the upper bound from falling below 1, which std::clamp requires. With 4
  // asked for, a driver limit of 8 gives 4 and a limit of 2 gives 2.
  s.samples = std::clamp(int(maxSamples), 1, std::max(quality_.samples, 1));
  if (quality_.shadows) s.shadow.Make(kShadowMapTexels);

  // Left-handed world: faces wound outwards turn clockwise on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  // GL holds an error until it is read, so one check covers all the setup above. An error left
  // pending before Init would be reported here too.
  GLenum status = glGetError();
  if (status != GL_NO_ERROR) {
    return Failure{"the renderer's GL setup failed (GL error " + std::to_string(status) + ")"};
  }
  return {};
}

void Graphics::Render() {
  GraphicsState& s = *state_;
  const Screen& screen = Screen::Of(scene_);
  // At least one pixel each way, so a screen reported as 0 x 0 still gives the framebuffer and
  // viewport a valid size.
  int width = std::max(screen.width, 1), height = std::max(screen.height, 1);
  frameWidth_ = width;
  frameHeight_ = height;
  stats_ = {};
  ++s.frameNumber;
  // The sweep comes before CollectGeometry because draw items hold pointers to cached meshes, and
  // erasing an entry would leave such a pointer dangling.
  if (s.frameNumber % kSweepEveryFrames == 0) {
    s.meshes.DropExpired();
    s.textures.ReleaseUnused(s.frameNumber);
  }
  GLuint frameBuffer = 0;
  if (target_ == RenderTarget::Offscreen) {
    s.frame.Resize(width, height, s.samples);
    frameBuffer = s.frame.framebuffer;
  }

  // The cache's counter runs for its whole life, so this frame's share is the difference taken
  // after the overlay. Hooks run later and are not included.
  uint64_t texelsBefore = s.textures.UploadedTexels();
  RenderWorld& world = RenderWorld::Of(scene_);
  // By depth; equal depths keep their order. An insertion sort: there are a few cameras, and
  // unlike std::stable_sort it needs no buffer.
  s.cameras.assign(world.cameras.begin(), world.cameras.end());
  for (size_t i = 1; i < s.cameras.size(); ++i) {
    for (size_t j = i; j > 0 && s.cameras[j]->depth < s.cameras[j - 1]->depth; --j) {
      std::swap(s.cameras[j], s.cameras[j - 1]);
    }
  }

  FrameDrawer drawer(scene_, s, stats_);
  // Detail follows the view the player watches: the main camera, else the first drawn.
  const Camera* detailCamera = Camera::Main(scene_);
  if (!detailCamera && !s.cameras.empty()) detailCamera = s.cameras.front();
  // The order matters: the collected lists must be filled before the shadow map is drawn from
  // them, and the shadow map must be ready before the cameras' mesh programs read it. detailCamera
  // is null here when the scene has no camera.
  drawer.CollectGeometry(detailCamera, width, height);
  drawer.CollectParticles();
  drawer.DrawShadowMap(detailCamera, width, height);

  if (s.cameras.empty()) {
    // Nothing looks at the world: the frame is black rather than last frame's leftovers.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const Camera* camera : s.cameras) drawer.DrawCamera(*camera, frameBuffer, width, height);
  drawer.DrawOverlay(frameBuffer, width, height);
  stats_.texelsUploaded = s.textures.UploadedTexels() - texelsBefore;
  // The framebuffer is bound again for each hook, since the one before may have left another
  // bound.
  for (size_t i = 0; i < hooks_.size(); ++i) {
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    hooks_[i].second(FrameTarget{frameBuffer, width, height});
  }
  // Resolving after the hooks puts their drawing into the image that ReadPixels returns.
  if (target_ == RenderTarget::Offscreen) s.frame.Resolve();
}

int Graphics::AddFrameHook(FrameHook hook) {
  // Ids start at 1 and count up, so a removed hook's id is not handed to the next one.
  hooks_.emplace_back(nextHookId_, std::move(hook));
  return nextHookId_++;
}

// An id that matches no hook removes nothing.
void Graphics::RemoveFrameHook(int id) {
  std::erase_if(hooks_, [id](const auto& entry) { return entry.first == id; });
}

void Graphics::WaitForGpu() const {
  glFinish();
}

void Graphics::ReadPixels(std::vector<uint8_t>& rgba) const {
  // Both sizes are 0 until the first Render, so an earlier call yields an empty vector and touches
  // no GL state. A 640 x 480 frame takes 1,228,800 bytes.
  rgba.resize(size_t(frameWidth_) * size_t(frameHeight_) * 4);
  if (rgba.empty()) return;
  // glReadPixels cannot read a multisampled framebuffer, so an offscreen frame is read from its
  // resolved image.
  GLuint source = target_ == RenderTarget::Offscreen ? state_->frame.resolved : 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, frameWidth_, frameHeight_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

}  // namespace ink
