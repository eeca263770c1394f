// The frame's cost counted without GL agrees with what the renderer draws: batched opaque
// meshes, detail picked by size on screen, blended runs back to front, culled objects, a
// second camera, a post effect, the overlay's texture runs, the shadow map, the sky, and
// cameras that draw only some layers.
#include "platform/render/frame_cost.h"

#include <gtest/gtest.h>

#include "platform/render/image_effect.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_world.h"
#include "platform/render/texture.h"
#include "tests/platform/render/render_fixture.h"
#include "tests/support/colours.h"

namespace ink {
namespace {

using test::RenderTest;

using test::kRed;
using test::kSky;
constexpr Rgba kGlass{0, 0, 1, 0.5f};

void ExpectCountedAsDrawn(Graphics& graphics, Scene& scene, const char* what) {
  graphics.Render();
  FrameCost cost = CountFrameCost(scene);
  EXPECT_EQ(cost.drawCalls, graphics.Stats().drawCalls) << what;
  EXPECT_EQ(cost.triangles, graphics.Stats().triangles) << what;
  EXPECT_EQ(cost.shadowCalls, graphics.Stats().shadowCalls) << what;
  EXPECT_EQ(cost.shadowTriangles, graphics.Stats().shadowTriangles) << what;
  EXPECT_EQ(cost.skyCalls, graphics.Stats().skyCalls) << what;
}

TEST_F(RenderTest, TheCountedCostOfAFrameIsWhatTheRendererDraws) {
  AddCamera(kSky);
  Asset<Material> red = test::MakeMaterial(kRed), glass = test::MakeMaterial(kGlass);
  for (int i = 0; i < 6; ++i) AddMesh("box", {red}, {float(i) - 3.0f, 1, 0}, Vec3(0.5f));
  AddMesh("sphere", {red}, {-2, -2, 0}, Vec3(3.0f));
  AddMesh("sphere", {red}, {2, -2, 0}, Vec3(0.3f));  // coarser: small on screen
  AddMesh("box", {red}, {0, 0, -20});                // behind the camera
  // Glass box, sphere, box from the back: three runs, where one mesh would make one.
  AddMesh("box", {glass}, {0, 0, 6}, Vec3(0.5f));
  AddMesh("sphere", {glass}, {0, 0, 4}, Vec3(0.5f));
  AddMesh("box", {glass}, {0, 0, 2}, Vec3(0.5f));
  ExpectCountedAsDrawn(graphics(), scene(), "one camera");

  Camera& top = AddCamera(kSky, {0, 0, -5});
  top.viewport = {0.5f, 0.5f, 0.5f, 0.5f};
  top.depth = 1;
  scene().AddComponent<ImageEffect>(top.NodeHandle());
  Texture glyph(2, 2, 0xffffffffu), other(2, 2, 0xff00ff00u);
  Overlay& overlay = RenderWorld::Of(scene()).overlay;
  overlay.Add({.min = {0, 0}, .max = {8, 8}, .texture = &glyph});
  overlay.Add({.min = {8, 0}, .max = {16, 8}});
  overlay.Add({.min = {16, 0}, .max = {24, 8}, .texture = &glyph});
  overlay.Add({.min = {24, 0}, .max = {32, 8}, .texture = &other});
  ExpectCountedAsDrawn(graphics(), scene(), "two cameras, an effect and the overlay");

  // The sun's shadow map holds the opaque meshes, one call a mesh; the sky is its own pass.
  AddLight(glm::normalize(Vec3(0.3f, -1, 0.5f)));
  top.clear = CameraClear::Sky;
  ExpectCountedAsDrawn(graphics(), scene(), "a shadow map and a sky");
  EXPECT_EQ(graphics().Stats().shadowCalls, 3) << "boxes, and spheres at two levels of detail";
  EXPECT_EQ(graphics().Stats().skyCalls, 1);

  // As the game's overlay camera, the top camera draws one layer only: of it, a box, and
  // particles on either side of a layer it does not draw, two runs for it and one for the
  // camera that draws all layers.
  constexpr int kOverlayLayer = 5;
  top.cullingMask = 1 << kOverlayLayer;
  scene().Get(AddMesh("box", {red}, {0, 0, 1}).NodeHandle())->SetLayer(kOverlayLayer);
  for (int layer : {kOverlayLayer, 0, kOverlayLayer}) {
    NodeRef node = scene().CreateNode("Sparks");
    scene().Get(node)->SetLayer(layer);
    scene().AddComponent<ParticleEmitter>(node, [](ParticleEmitter& e) { e.playOnEnable = true; });
  }
  scene().Tick(0.02f);  // the bursts leave
  ExpectCountedAsDrawn(graphics(), scene(), "cameras drawing only some layers");
}

}  // namespace
}  // namespace ink
