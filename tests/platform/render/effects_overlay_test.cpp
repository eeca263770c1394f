// What goes over the cameras' images: post effects run when a camera has rendered, and the
// overlay of screen quads drawn after every camera.
#include <gtest/gtest.h>

#include "platform/render/image_effect.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_world.h"
#include "platform/render/texture.h"
#include "platform/services/log.h"
#include "tests/platform/render/render_fixture.h"
#include "tests/support/colours.h"

namespace ink {
namespace {

using test::Near;
using test::RenderTest;

using test::kRed;
using test::kSky;

TEST_F(RenderTest, AnInvertEffectInvertsTheCamerasImage) {
  Camera& camera = AddCamera(kSky);
  AddMesh("box", {test::MakeMaterial(kRed)});
  scene().AddComponent<ImageEffect>(camera.NodeHandle(),
                                    [](ImageEffect& e) { e.shader = "invert"; });
  Draw();
  EXPECT_TRUE(Near(Centre(), {0, 1, 1, 1}));
  EXPECT_TRUE(Near(At(2, 2), {0.8f, 0.6f, 0.4f, 1}));
}

TEST_F(RenderTest, AnEffectOnAViewportChangesThatPartOfTheFrameOnly) {
  AddCamera(kSky);
  Camera& right = AddCamera(kSky);
  right.viewport = {0.5f, 0.0f, 0.5f, 1.0f};
  right.depth = 1;
  scene().AddComponent<ImageEffect>(right.NodeHandle(),
                                    [](ImageEffect& e) { e.shader = "invert"; });
  AddMesh("box", {test::MakeMaterial(kRed)});
  Draw();
  EXPECT_TRUE(Near(At(2, 32), kSky));
  EXPECT_TRUE(Near(At(62, 32), {0.8f, 0.6f, 0.4f, 1}));
  EXPECT_TRUE(Near(At(48, 32), {0, 1, 1, 1}));  // the box, centred in the right half
}

TEST_F(RenderTest, TheImageHookChoosesTheShaderAndItsPropertiesEachFrame) {
  Camera& camera = AddCamera(kSky);
  int calls = 0;
  ImageEffect& effect = scene().AddComponent<ImageEffect>(camera.NodeHandle());
  effect.onRenderImage = [&](ImageEffect& e) {
    ++calls;
    e.shader = "pixelate";
    e.SetFloat("_ColorBits", 1.0f);  // every channel to 0 or 1
  };
  Draw();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Near(Centre(), {0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(effect.GetFloat("_ColorBits"), 1.0f);
  EXPECT_FLOAT_EQ(effect.GetFloat("_CellSize", -1.0f), -1.0f);

  effect.SetEnabled(false);  // a disabled effect leaves the camera drawing straight through
  Draw();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Near(Centre(), kSky));
}

TEST_F(RenderTest, PixelationShowsEachCellInTheColourAtItsCentre) {
  Camera& camera = AddCamera(kSky);
  camera.orthographic = true;
  camera.orthographicSize = 0.5f;  // the unit quad fills the frame, a texel is 16 pixels
  auto image = std::make_shared<Texture>(4, 4, 0xff0000ffu);  // red
  image->nearestFilter = true;
  image->Texel(1, 1)[1] = 255;  // yellow at the centre of the bottom left cell of 2 x 2
  MeshRenderer& quad = AddMesh("quad", {test::MakeMaterial({1, 1, 1, 1})});
  quad.MaterialInstance(0).image = image;
  scene().AddComponent<ImageEffect>(camera.NodeHandle(), [](ImageEffect& e) {
    e.shader = "pixelate";
    e.properties = {{"_CellSize", 0.5f}, {"_ColorBits", 8.0f}};
  });
  Draw();
  EXPECT_TRUE(Near(At(2, 2), {1, 1, 0, 1}));
  EXPECT_TRUE(Near(At(30, 30), {1, 1, 0, 1}));
  EXPECT_TRUE(Near(At(34, 2), kRed));
}

TEST_F(RenderTest, UnknownShadersAndTexturesAreReportedOnceAndDrawnWithout) {
  Camera& camera = AddCamera(kSky);
  scene().AddComponent<ImageEffect>(camera.NodeHandle(),
                                    [](ImageEffect& e) { e.shader = "sepia"; });
  auto brick = std::make_shared<Material>();
  brick->shader = ShaderKind::Unlit;
  brick->color = kRed;
  brick->texture = "brick";
  AddMesh("box", {brick});
  LogCapture log(scene().log());
  Draw();
  Draw();
  EXPECT_TRUE(Near(At(2, 2), kSky));
  EXPECT_TRUE(Near(Centre(), kRed));
  EXPECT_EQ(log.Count(LogLevel::Error, "no effect shader \"sepia\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "no texture \"brick\""), 1);
}

// An overlay camera that draws over the main one without clearing keeps the main image even
// when it has an effect of its own.
TEST_F(RenderTest, AnEffectCameraThatDoesNotClearStartsFromTheImageBelow) {
  AddCamera(kSky);
  Camera& over = AddCamera({0, 0, 0, 1});
  over.clear = CameraClear::Nothing;
  over.depth = 1;
  scene().AddComponent<ImageEffect>(over.NodeHandle(), [](ImageEffect& e) { e.shader = "copy"; });
  AddMesh("box", {test::MakeMaterial(kRed)});
  Draw();
  EXPECT_TRUE(Near(At(2, 2), kSky));
  EXPECT_TRUE(Near(Centre(), kRed));
}

TEST_F(RenderTest, ParticlesFaceTheCameraAndHideBehindNearerGeometry) {
  Camera& camera = AddCamera(kSky);
  AddMesh("box", {test::MakeMaterial({0, 1, 0, 1})}, {0, 0, 0}, {4, 4, 1});
  auto addEmitter = [&](Vec3 position, Rgba color) {
    NodeRef node = scene().CreateNode("Sparks");
    scene().Get(node)->SetLocalPosition(position);
    auto& e = scene().AddComponent<ParticleEmitter>(node, [&](ParticleEmitter& p) {
      p.burstCount = 1;
      p.startSpeed = 0;
      p.gravity = 0;
      p.lifetime = 100;
      p.startSize = p.endSize = 1;
      p.startColor = color;
    });
    e.Play();
  };
  addEmitter({-1, 0, -2}, kRed);          // in front of the box
  addEmitter({1, 0, 3}, {0, 0, 1, 1});    // behind it
  addEmitter({8, 0, -10}, {1, 1, 0, 1});  // beside the camera, seen once it turns
  scene().Tick(0.01f);
  Draw();
  EXPECT_EQ(graphics().Stats().particles, 3);
  EXPECT_TRUE(Near(At(25, 32), kRed));
  EXPECT_TRUE(Near(At(36, 32), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(At(25, 38), {0, 1, 0, 1}));  // beyond the sprite's rim

  // Looking along +x, a sprite lying in the x/y plane would be edge on; it still shows.
  scene().Get(camera.NodeHandle())->SetLocalRotation(Euler(0, 90, 0));
  Draw();
  EXPECT_TRUE(Near(Centre(), {1, 1, 0, 1}));
}

TEST_F(RenderTest, OverlayQuadsGoOnTopInOrderFromTheBottomLeft) {
  AddCamera(kSky);
  AddMesh("box", {test::MakeMaterial(kRed)});
  Overlay& overlay = RenderWorld::Of(scene()).overlay;
  Texture glyph(2, 1, 0xff00ff00u);  // green, then a transparent texel
  glyph.Texel(1, 0)[3] = 0;
  glyph.nearestFilter = true;
  overlay.Add({.min = {0, 0}, .max = {16, 16}, .color = {1, 1, 1, 0.5f}});
  overlay.Add({.min = {8, 8}, .max = {24, 16}, .color = {0, 0, 1, 1}});
  overlay.Add({.min = {32, 32}, .max = {48, 40}, .texture = &glyph});
  Draw();
  EXPECT_TRUE(Near(At(2, 2), {0.6f, 0.7f, 0.8f, 1}));  // half white over the sky
  EXPECT_TRUE(Near(At(10, 10), {0, 0, 1, 1}));         // the later quad over the earlier
  EXPECT_TRUE(Near(At(20, 2), kSky));
  EXPECT_TRUE(Near(At(36, 36), {0, 1, 0, 1}));  // textured, over the box
  EXPECT_TRUE(Near(At(44, 36), kSky));          // the glyph's transparent half
  EXPECT_EQ(graphics().Stats().overlayQuads, 3);
  EXPECT_EQ(graphics().Stats().drawCalls, 2);  // the box, and the quads: plain ones join any run
}

}  // namespace
}  // namespace ink
