// One frame's drawing: the render world's renderers become draw lists, every camera draws
// them into its viewport (through an off-screen image when it has a post effect), and the
// overlay goes on top. Internal to the renderer; made afresh each frame over its state.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/graphics.h"
#include "platform/render/graphics_state.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace ink {

class Camera;
class ImageEffect;
class Node;
struct BodyPart;
struct EffectShader;
struct OverlayQuad;
class RenderWorld;

// A camera's view of the frame: its pixel rectangle and matrices.
struct CameraView {
  int x = 0, y = 0, width = 0, height = 0;
  uint32_t cullingMask = ~0u;
  Mat4 viewProjection{1.0f};
  Vec3 position{0.0f}, forward{0.0f, 0.0f, 1.0f}, right{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  std::array<Vec4, 6> planes;  // inward-facing frustum planes

  bool Sees(Vec3 centre, float radius) const {
    for (const Vec4& p : planes) {
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
  }
};

// The frame's light, or none: a scene without a light shows lit materials at full ambient.
struct Lighting {
  bool present = false;
  Vec3 direction{0.0f, -1.0f, 0.0f};
  Vec3 color{0.0f};
  Vec3 ambient{1.0f};
  Vec3 fogColor{0.0f};
  Vec2 fogRange{0.0f};
};

// Where the shadow map lies this frame: `lookup` takes world points to its 0..1 cube.
struct ShadowFrame {
  Mat4 lookup{1.0f};
  float strength = 0.0f;  // 0: no shadows this frame
};

// The shadow map's side in texels: about 3 cm a texel across the main camera's view as the
// game frames it (27 by 39 units seen along the light), fine enough for a character's limbs.
constexpr int kShadowMapTexels = 1024;

// Whether a mesh drawn in that slot throws a shadow: opaque, the first slot, a renderer that
// casts, and not flat (a floor or a billboard throws none worth its pass).
bool CastsShadow(const Mesh& drawn, const Material& material, size_t slot, bool renderer);

// The light's view for the shadow map: an orthographic box along `direction` just holding the
// part of `camera`'s view nearer than its shadow distance, moved in whole texels so that shadows
// stay still while the camera glides. Empty (zero size) when the camera shows nothing.
CameraView MakeShadowView(const Camera& camera, Vec3 direction, int screenWidth, int screenHeight,
                          int texels);

// How big things look on the camera that picks meshes' detail: an object of world size s at
// depth d along `forward` covers s * pixelsPerUnit / d pixels (s * pixelsPerUnit when
// orthographic). With no camera everything looks big.
struct DetailView {
  Vec3 position{0.0f}, forward{0.0f, 0.0f, 1.0f};
  bool orthographic = true;
  float pixelsPerUnit = 1e9f;

  float PixelsAcross(Vec3 centre, float radius) const;
};

// Where a mesh lies at `model`, and the detail of it that is drawn there.
struct PlacedMesh {
  Vec3 centre{0.0f};
  float radius = 0.0f;
  const Asset<Mesh>* drawn = nullptr;
};
PlacedMesh PlaceMesh(const Asset<Mesh>& mesh, const Mat4& model, const DetailView& detail);
Mat4 BodyPartMatrix(const Node& bone, const BodyPart& part);
// The end of the run of overlay quads from `first` that one draw call takes: quads using one
// texture, plain ones among them.
size_t OverlayRunEnd(const std::vector<OverlayQuad>& quads, size_t first);
// Points the instance attributes of the bound mesh array at the instance buffer from
// `firstInstance` on.
void PointInstanceAttributes(size_t firstInstance);

// The inward-facing planes of a view-projection's clip volume.
std::array<Vec4, 6> FrustumPlanes(const Mat4& viewProjection);
// The camera's view over a screen of that size (an empty rectangle when it shows nothing).
CameraView MakeView(const Camera& camera, int screenWidth, int screenHeight);
DetailView MakeDetailView(const Camera* camera, int screenWidth, int screenHeight);

class FrameDrawer {
 public:
  FrameDrawer(Scene& scene, GraphicsState& s, GraphicsStats& stats);

  // Meshes' detail is picked once a frame for `detailCamera` (null: the finest everywhere).
  void CollectGeometry(const Camera* detailCamera, int screenWidth, int screenHeight);
  void CollectParticles();
  // The shadow map from the light, fitted to `camera`'s view; nothing without a light.
  void DrawShadowMap(const Camera* camera, int width, int height);
  void DrawCamera(const Camera& camera, GLuint frameBuffer, int width, int height);
  void DrawOverlay(GLuint frameBuffer, int width, int height);

 private:
  void Add(const Asset<Mesh>& mesh, const Material& material, size_t slot, const Mat4& model,
           uint32_t layerBit, Vec4 look = Vec4(0.0f), bool casts = true);
  void UseView(const CameraView& view);
  void DrawItems(const std::vector<DrawItem>& items, const CameraView& view, bool blended);
  void DrawParticles(const CameraView& view);
  void DrawSky(const Camera& camera, const CameraView& view);
  void StartEffectImage(const CameraView& view, GLuint frameBuffer);
  bool RunEffect(ImageEffect& effect, const CameraView& view, GLuint frameBuffer, int width,
                 int height);
  const EffectProgram* Effect(std::string_view name);
  const EffectProgram* Effect(const EffectShader& shader);
  void ReportUnknownTexture(const std::string& name);

  Scene& scene_;
  GraphicsState& s_;
  GraphicsStats& stats_;
  RenderWorld& world_;
  Lighting lighting_;
  ShadowFrame shadow_;
  DetailView detail_;
};

}  // namespace ink
