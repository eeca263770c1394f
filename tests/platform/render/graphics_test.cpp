// The renderer drawn off-screen and read back: backgrounds, lit and unlit meshes, material
// instances, projections and viewports, texture uploads, material slots and batching.
#include "platform/render/graphics.h"

#include <gtest/gtest.h>

#include "platform/render/texture.h"
#include "tests/platform/render/render_fixture.h"
#include "tests/support/colours.h"

namespace ink {
namespace {

using test::Near;
using test::Pixel;
using test::RenderTest;

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kSky;

TEST_F(RenderTest, AnEmptySceneShowsTheCameraBackgroundAndNoCameraShowsBlack) {
  Draw();
  EXPECT_TRUE(Near(Centre(), {0, 0, 0, 1}));
  AddCamera(kSky);
  Draw();
  for (auto [x, y] : {std::pair{0, 0}, {kSize - 1, kSize - 1}, {kSize / 2, kSize / 2}}) {
    EXPECT_TRUE(Near(At(x, y), kSky)) << x << ", " << y;
  }
}

// A unit box 10 units in front of a 60-degree camera covers about 11 of 64 pixels.
TEST_F(RenderTest, ALitBoxShowsItsColourWhereItIsAndTheBackgroundElsewhere) {
  struct Case {
    const char* name;
    Vec3 lightForward;
    float expectedRed;
  } cases[] = {
      {"light from behind the camera", {0, 0, 1}, 1.0f},
      {"light from above: ambient only on the front face", {0, -1, 0}, 0.25f},
      {"light at 60 degrees", {0, -0.8660254f, 0.5f}, 0.25f + 0.5f},
  };
  AddCamera(kSky);
  AddMesh("box", {test::MakeMaterial(kRed, ShaderKind::Lit)});
  for (const Case& c : cases) {
    Light& light = AddLight(c.lightForward, {0.25f, 0.25f, 0.25f, 1});
    Draw();
    EXPECT_TRUE(Near(Centre(), {c.expectedRed, 0, 0, 1})) << c.name;
    EXPECT_TRUE(Near(At(kSize / 2 + 8, kSize / 2), kSky)) << c.name;
    EXPECT_TRUE(Near(At(kSize / 2, kSize / 2 - 8), kSky)) << c.name;
    scene().Destroy(light.NodeHandle());
  }
}

TEST_F(RenderTest, AMaterialInstanceRecoloursOnlyItsOwnObject) {
  AddCamera(kSky);
  Asset<Material> shared = test::MakeMaterial(kRed);
  MeshRenderer& left = AddMesh("box", {shared}, {-2, 0, 0});
  MeshRenderer& right = AddMesh("box", {shared}, {2, 0, 0});
  right.MaterialInstance(0).color = kGreen;
  right.MaterialInstance(0).emissionColor = {0, 0, 1, 1};
  Draw();
  // Left box on screen to the left (+x is right for a camera looking along +z).
  EXPECT_TRUE(Near(At(kSize / 2 - 12, kSize / 2), kRed));
  EXPECT_TRUE(Near(At(kSize / 2 + 12, kSize / 2), {0, 1, 1, 1}));  // main colour plus emission
  EXPECT_EQ(shared->color, kRed);
  EXPECT_FALSE(left.HasInstance(0));
}

TEST_F(RenderTest, AnOrthographicCameraDrawsIntoItsViewportOverTheOneBelow) {
  AddCamera(kSky);
  Camera& side = AddCamera(kBlue, {0, 0, -5});
  side.orthographic = true;
  side.orthographicSize = 2.0f;  // 4 units over 64 pixels: a unit box is 16 pixels tall
  side.viewport = {0.5f, 0.0f, 0.5f, 1.0f};
  side.depth = 1;
  AddMesh("box", {test::MakeMaterial(kRed)}, {20, 0, 0});  // seen by neither camera
  AddMesh("box", {test::MakeMaterial(kGreen)});
  Draw();
  EXPECT_TRUE(Near(At(8, 32), kSky));  // left half: the first camera only
  // Right half: 32 pixels wide, 64 tall, so its aspect is 0.5 and it spans 2 units across.
  EXPECT_TRUE(Near(At(48, 32), kGreen));
  EXPECT_TRUE(Near(At(48, 32 + 6), kGreen));
  EXPECT_TRUE(Near(At(48, 32 + 10), kBlue));
  EXPECT_TRUE(Near(At(33, 32), kBlue));
}

TEST_F(RenderTest, ATextureUploadsOnlyItsChangedRectangle) {
  Camera& camera = AddCamera(kSky);
  camera.orthographic = true;
  camera.orthographicSize = 0.5f;                             // the unit quad fills the frame
  auto image = std::make_shared<Texture>(4, 4, 0xff0000ffu);  // red
  image->nearestFilter = true;
  MeshRenderer& quad = AddMesh("quad", {test::MakeMaterial({1, 1, 1, 1})});
  quad.MaterialInstance(0).image = image;
  Draw();
  EXPECT_EQ(graphics().Stats().texelsUploaded, 16u);
  EXPECT_TRUE(Near(At(kSize - 4, kSize - 4), kRed));

  uint8_t* texel = image->Texel(3, 3);  // the top right texel
  texel[0] = 0;
  texel[1] = 255;
  image->MarkDirty({3, 3, 1, 1});
  Draw();
  EXPECT_EQ(graphics().Stats().texelsUploaded, 1u);
  EXPECT_TRUE(Near(At(kSize - 4, kSize - 4), kGreen));
  EXPECT_TRUE(Near(At(4, 4), kRed));
  EXPECT_TRUE(Near(At(kSize - 4, 4), kRed));

  Draw();
  EXPECT_EQ(graphics().Stats().texelsUploaded, 0u);
}

TEST_F(RenderTest, ASecondMaterialSlotDrawsTheMeshAgainOverTheFirst) {
  AddCamera(kSky);
  AddMesh("box", {test::MakeMaterial(kRed), test::MakeMaterial({0, 0, 1, 0.5f})});
  Draw();
  EXPECT_TRUE(Near(Centre(), {0.5f, 0, 0.5f, 1}));
}

TEST_F(RenderTest, TranslucentMaterialsBlendBackToFrontOverOpaqueOnes) {
  AddCamera(kSky);
  AddMesh("box", {test::MakeMaterial(kRed)}, {0, 0, 4});
  AddMesh("box", {test::MakeMaterial({0, 1, 0, 0.5f})}, {0, 0, 2});
  AddMesh("box", {test::MakeMaterial({0, 0, 1, 0.5f})}, {0, 0, 0});
  Draw();
  // Red, then green over it, then blue over both.
  EXPECT_TRUE(Near(Centre(), {0.25f, 0.25f, 0.5f, 1}));
}

TEST_F(RenderTest, FogFadesFarGeometryIntoTheFogColour) {
  AddCamera(kSky);
  Light& light = AddLight({0, 0, 1}, {0, 0, 0, 1});
  light.fogColor = {1, 1, 1, 1};
  light.fogStart = 5;
  light.fogEnd = 15;
  AddMesh("box", {test::MakeMaterial(kRed, ShaderKind::Fog)}, {-2, 0, 0});
  AddMesh("box", {test::MakeMaterial(kRed, ShaderKind::Lit)}, {2, 0, 0});
  // The fogged box's front face is about 9.7 units away: 0.47 of the way into the fog.
  Draw();
  Pixel fogged = At(kSize / 2 - 12, kSize / 2), clear = At(kSize / 2 + 12, kSize / 2);
  EXPECT_TRUE(Near(clear, kRed));
  EXPECT_EQ(fogged.r, 255);
  EXPECT_NEAR(fogged.g, 0.47 * 255, 6) << fogged;
  EXPECT_EQ(fogged.g, fogged.b);
}

TEST_F(RenderTest, BodyPartsDrawAtTheirBonesEvenWhenTheBoneNodesAreInactive) {
  AddCamera(kSky);
  NodeRef character = scene().CreateNode("Character");
  NodeRef hips = scene().CreateNode("Hips", character);
  NodeRef hand = scene().CreateNode("Hand", hips);
  scene().Get(hips)->SetLocalPosition({-2, 0, 0});
  scene().Get(hand)->SetLocalPosition({4, 0, 0});  // at x = 2 in the world
  scene().Get(hips)->SetActive(false);
  scene().AddComponent<BodyPartRenderer>(character, [&](BodyPartRenderer& r) {
    r.materials = {test::MakeMaterial(kRed), test::MakeMaterial(kGreen)};
    r.parts.push_back({.bone = hips, .mesh = BuiltinMesh("box"), .position = {0, 1, 0}});
    r.parts.push_back({.bone = hand, .mesh = BuiltinMesh("box"), .material = 1});
    r.parts.push_back({.bone = NodeRef{}, .mesh = BuiltinMesh("box")});  // no bone: not drawn
  });
  Draw();
  EXPECT_TRUE(Near(At(kSize / 2 - 12, kSize / 2 + 6), kRed));  // hips part, 1 up
  EXPECT_TRUE(Near(At(kSize / 2 + 12, kSize / 2), kGreen));
  EXPECT_TRUE(Near(Centre(), kSky));
  EXPECT_EQ(graphics().Stats().objects, 2);
}

// On this 64-pixel frame a sphere of diameter d at 10 units is 5.5 x d pixels across.
TEST_F(RenderTest, ASphereSmallOnScreenIsDrawnWithFewerTriangles) {
  struct Case {
    float diameter;
    int coarser;  // versions below the finest
  } cases[] = {{19.0f, 0}, {10.0f, 1}, {3.0f, 2}, {1.0f, 3}};
  AddCamera(kSky);
  auto finest = BuiltinMesh("sphere");
  for (const Case& c : cases) {
    MeshRenderer& sphere = AddMesh("sphere", {test::MakeMaterial(kRed)}, {}, Vec3(c.diameter));
    sphere.mesh = finest;
    const ink::Mesh* drawn = finest.get();
    for (int i = 0; i < c.coarser; ++i) drawn = drawn->lowerDetail.get();
    Draw();
    EXPECT_EQ(graphics().Stats().triangles, int64_t(drawn->TriangleCount())) << c.diameter;
    EXPECT_TRUE(Near(Centre(), kRed)) << c.diameter;
    scene().Destroy(sphere.NodeHandle());
  }
}

TEST_F(RenderTest, ObjectsSharingShaderTextureAndMeshDrawInOneCall) {
  AddCamera(kSky);
  Asset<Material> red = test::MakeMaterial(kRed);
  for (int i = 0; i < 10; ++i) {
    MeshRenderer& box =
        AddMesh("box", {red}, {float(i % 5) - 2.0f, float(i / 5), 0}, {0.5f, 0.5f, 0.5f});
    if (i % 2) box.MaterialInstance(0).color = kGreen;  // own colours still batch
  }
  AddMesh("sphere", {red}, {0, -2, 0});
  Draw();
  EXPECT_EQ(graphics().Stats().objects, 11);
  EXPECT_EQ(graphics().Stats().drawCalls, 2);
}

TEST_F(RenderTest, TheFrameFollowsTheScreenSize) {
  AddCamera(kSky);
  Screen::Of(scene()).width = 20;
  Screen::Of(scene()).height = 30;
  std::vector<uint8_t> pixels;
  graphics().Render();
  Screen::Of(scene()).width = 40;  // resized after the frame was drawn: the frame is as drawn
  graphics().ReadPixels(pixels);
  EXPECT_EQ(graphics().FrameWidth(), 20);
  EXPECT_EQ(graphics().FrameHeight(), 30);
  ASSERT_EQ(pixels.size(), 20u * 30u * 4u);
  EXPECT_TRUE(Near({pixels[0], pixels[1], pixels[2], pixels[3]}, kSky));
}

}  // namespace
}  // namespace ink
