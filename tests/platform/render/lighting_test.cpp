// What the renderer adds to plain shading, read back off-screen: the light's shadow on what
// lies behind a caster, smoothed edges, the sky a camera can clear to, and a character's
// eyes and rim light.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/render/graphics.h"
#include "platform/render/mesh_renderer.h"
#include "tests/platform/render/render_fixture.h"
#include "tests/support/colours.h"

namespace ink {
namespace {

using test::Near;
using test::Pixel;
using test::RenderTest;

using test::kBlack;
using test::kRed;
using test::kWhite;

// A white wall 16 units in front of the camera, lit at about 27 degrees from the right of the
// view; a box at x = -2 between them throws its shadow onto the wall around x = +1, which the
// camera sees right of the centre, clear of the box.
TEST_F(RenderTest, ABoxDarkensTheWallBehindItWhereTheLightFallsPastIt) {
  AddCamera(kBlack);
  AddLight(glm::normalize(Vec3(0.5f, 0, 1)), {0.25f, 0.25f, 0.25f, 1});
  AddMesh("quad", {test::MakeMaterial(kWhite, ShaderKind::Lit)}, {0, 0, 6}, {30, 30, 1});
  const int shadowX = kSize / 2 + 3, litX = kSize / 2 + 16;
  Draw();
  const Pixel bare = At(shadowX, kSize / 2);
  EXPECT_TRUE(Near(bare, kWhite)) << "no caster yet";
  EXPECT_EQ(graphics().Stats().shadowCalls, 0) << "a flat wall casts nothing";

  AddMesh("box", {test::MakeMaterial(kRed, ShaderKind::Lit)}, {-2, 0, 0}, Vec3(2.0f));
  Draw();
  const Pixel shaded = At(shadowX, kSize / 2);
  EXPECT_LT(shaded.r, 130) << shaded;  // ambient and what the filter lets through
  EXPECT_GT(shaded.r, 60) << shaded;   // a shadow, not a hole: ambient still lights it
  EXPECT_TRUE(Near(At(litX, kSize / 2), kWhite)) << "beyond the shadow the wall stays lit";
  EXPECT_EQ(graphics().Stats().shadowCalls, 1);

  // The same scene on a renderer told to leave shadows out.
  StartScene({.shadows = false});
  AddCamera(kBlack);
  AddLight(glm::normalize(Vec3(0.5f, 0, 1)), {0.25f, 0.25f, 0.25f, 1});
  AddMesh("quad", {test::MakeMaterial(kWhite, ShaderKind::Lit)}, {0, 0, 6}, {30, 30, 1});
  AddMesh("box", {test::MakeMaterial(kRed, ShaderKind::Lit)}, {-2, 0, 0}, Vec3(2.0f));
  Draw();
  EXPECT_TRUE(Near(At(shadowX, kSize / 2), kWhite)) << "no shadows asked for";
  EXPECT_EQ(graphics().Stats().shadowCalls, 0);
}

// A square turned 30 degrees: without multisampling every pixel is red or black.
TEST_F(RenderTest, EdgesAreBlendedOverSeveralSamplesAPixel) {
  for (int samples : {4, 1}) {
    SCOPED_TRACE(samples);
    StartScene({.samples = samples});
    AddCamera(kBlack);
    MeshRenderer& box = AddMesh("box", {test::MakeMaterial(kRed)}, {0, 0, 0}, Vec3(5.0f));
    scene()
        .Get(box.NodeHandle())
        ->SetLocalRotation(glm::angleAxis(glm::radians(30.0f), kVec3Forward));
    Draw();
    int blended = 0;
    std::set<int> levels;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const Pixel p = At(x, y);
        if (p.r > 10 && p.r < 245) {
          ++blended;
          levels.insert(p.r / 32);
        }
      }
    }
    if (samples == 1) {
      EXPECT_EQ(blended, 0) << "one sample a pixel, as asked";
      continue;
    }
    // The square's outline runs about 110 pixels; most of them are partly covered.
    EXPECT_GT(blended, 40);
    EXPECT_GE(levels.size(), 3u) << "partial coverage comes in several steps";
  }
}

TEST_F(RenderTest, ASkyCameraShadesFromItsBackgroundOverheadToTheFogAtTheHorizon) {
  constexpr Rgba kZenith{0.2f, 0.4f, 0.8f, 1}, kFog{0.9f, 0.9f, 0.8f, 1};
  Camera& camera = AddCamera(kZenith);
  camera.clear = CameraClear::Sky;
  // Looking 30 degrees up: the horizon lies on the bottom row, the top row 60 degrees up.
  scene().Get(camera.NodeHandle())->SetLocalRotation(LookRotation({0, 0.5f, 0.8660254f}));
  AddLight({0, -1, 0}).fogColor = kFog;
  Draw();
  EXPECT_TRUE(Near(At(kSize / 2, kSize - 1), kZenith, 6));
  EXPECT_TRUE(Near(At(kSize / 2, 0), kFog, 8));
  EXPECT_EQ(graphics().Stats().skyCalls, 1);
}

// A head of diameter 6 turned to face the camera, lit from behind the camera, in front of a
// background of its own colour: its eyes sit 7 pixels either side of the centre and 4 below,
// and its outline 15 pixels out.
TEST_F(RenderTest, AFaceShowsItsEyesAndARimOfLightAgainstItsOwnColour) {
  struct Case {
    bool eyes;
    float rim;
  } cases[] = {{false, 0.0f}, {true, 0.0f}, {false, 1.0f}};
  AddCamera(kRed);
  AddLight({0, 0, 1}, {0.25f, 0.25f, 0.25f, 1});
  for (const Case& c : cases) {
    NodeRef character = scene().CreateNode("Character");
    NodeRef head = scene().CreateNode("Head", character);
    scene().Get(head)->SetLocalRotation(LookRotation({0, 0, -1}));
    scene().AddComponent<BodyPartRenderer>(character, [&](BodyPartRenderer& r) {
      r.materials = {test::MakeMaterial(kRed, ShaderKind::Lit)};
      r.rimLight = c.rim;
      r.parts.push_back(
          {.bone = head, .mesh = BuiltinMesh("sphere"), .scale = Vec3(6.0f), .eyes = c.eyes});
    });
    Draw();
    const std::string name =
        std::string(c.eyes ? "eyes" : "no eyes") + ", rim " + std::to_string(c.rim);
    EXPECT_TRUE(Near(Centre(), kRed)) << name;
    for (int x : {kSize / 2 - 7, kSize / 2 + 7}) {
      const Pixel eye = At(x, kSize / 2 - 4);
      EXPECT_EQ(eye.r < 60, c.eyes) << name << ": " << eye;
    }
    const Pixel outline = At(kSize / 2 + 15, kSize / 2);
    EXPECT_EQ(outline.g > 25, c.rim > 0.0f) << name << ": " << outline;
    scene().Destroy(character);
  }
}

}  // namespace
}  // namespace ink
