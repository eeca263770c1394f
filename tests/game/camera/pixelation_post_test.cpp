// The pixelation post and what animates it, on a real scene: the values it sends, the one
// material every instance shares, the pass left out while it would change nothing, the
// oscillator on the fixed-step clock and the one-off transition; and, on an off-screen GL
// context, the shipped shader's cells and colour bits on screen.
#include "game/camera/pixelation_post.h"

#include <gtest/gtest.h>

#include <numbers>

#include "game/camera/pixel_size_oscillator.h"
#include "game/camera/pixelation_transition.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"
#include "tests/platform/render/render_fixture.h"

namespace ink::test {
namespace {

class PixelationTest : public GameFixture {
 protected:
  PixelationTest() {
    eye = scene.CreateNode("Main Camera");
    scene.AddComponent<Camera>(eye);
  }
  Asset<EffectShader> Shader(const std::string& name) {
    auto shader = std::make_shared<EffectShader>();
    shader->name = name;
    shader->source = "void main() { fragColor = texture(uImage, vUv); }";
    return shader;
  }
  PixelationPost& AddPost(NodeRef node, Asset<EffectShader> shader, float cellSize = 0.025f,
                          int32_t bits = 8) {
    return scene.AddComponent<PixelationPost>(node, [&](PixelationPost& p) {
      p._shader = std::move(shader);
      p._cellSize = cellSize;
      p._colorBits = bits;
    });
  }
  ImageEffect& EffectOf(NodeRef node) { return *scene.Get(node)->GetComponent<ImageEffect>(); }

  NodeRef eye;
};

TEST_F(PixelationTest, SendsTheCellSizeAsAFractionOfTheScreenAndTheBitsAsAFloat) {
  struct Case {
    float cellSize;
    int32_t bits;
    float sentCellSize, sentBits;
  };
  const Case cases[] = {
      {0.025f, 8, 0.00025f, 8.0f}, {2.5f, 5, 0.025f, 5.0f}, {100.0f, 0, 1.0f, 0.0f}};
  PixelationPost& post = AddPost(eye, Shader("shaders/a"));
  ImageEffect& effect = EffectOf(eye);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cellSize);
    post._cellSize = c.cellSize;
    post._colorBits = c.bits;
    post.OnRenderImage(effect);
    ASSERT_EQ(effect.material, post.material());
    EXPECT_FLOAT_EQ(post.material()->GetFloat("_CellSize", -1.0f), c.sentCellSize);
    EXPECT_FLOAT_EQ(post.material()->GetFloat("_ColorBits", -1.0f), c.sentBits);
  }
  // Without a shader the image goes through unchanged: no material, nothing sent.
  PixelationPost& bare = AddPost(scene.CreateNode("Bare"), nullptr, 3.0f, 2);
  ImageEffect other;
  bare.OnRenderImage(other);
  EXPECT_EQ(other.material, nullptr);
  EXPECT_FLOAT_EQ(post.material()->GetFloat("_CellSize"), 1.0f);
}

// Whichever asks first builds the material from its shader; the other draws with it too.
TEST_F(PixelationTest, EveryInstanceDrawsWithTheMaterialOfTheFirstToAsk) {
  PixelationPost& first = AddPost(eye, Shader("shaders/first"), 2.0f);
  NodeRef second = scene.CreateNode("Second Camera");
  scene.AddComponent<Camera>(second);
  PixelationPost& later = AddPost(second, Shader("shaders/second"), 3.0f);
  later.OnRenderImage(EffectOf(second));
  first.OnRenderImage(EffectOf(eye));
  EXPECT_EQ(EffectOf(eye).material, EffectOf(second).material);
  EXPECT_EQ(first.material()->shader->name, "shaders/second");
  EXPECT_FLOAT_EQ(first.material()->GetFloat("_CellSize"), 0.02f);  // the last to draw

  // Per scene: another run builds its own.
  Scene other{SceneOptions{.logToStderr = false}};
  NodeRef node = other.CreateNode("Camera");
  other.AddComponent<Camera>(node);
  auto& own = other.AddComponent<PixelationPost>(
      node, [&](PixelationPost& p) { p._shader = Shader("shaders/own"); });
  EXPECT_EQ(own.material()->shader->name, "shaders/own");
}

// The pass costs a full-screen copy: it runs only while the post is live and would change a
// pixel of the screen (cells of at least a pixel, or fewer colour bits).
TEST_F(PixelationTest, ThePassRunsOnlyWhileItWouldChangeThePicture) {
  PixelationPost& post = AddPost(eye, Shader("shaders/a"));  // 0.025% of 540 pixels
  ImageEffect& effect = EffectOf(eye);
  EXPECT_FALSE(effect.Enabled());
  struct Case {
    float cellSize;
    int32_t bits;
    bool runs;
  };
  for (Case c : {Case{0.18f, 8, false}, Case{0.19f, 8, true}, Case{0.01f, 4, true},
                 Case{0.01f, 0, false}, Case{3.0f, 0, true}}) {
    post._cellSize = c.cellSize;
    post._colorBits = c.bits;
    scene.Tick(kFrame);
    EXPECT_EQ(effect.IsLive(), c.runs) << c.cellSize << " " << c.bits;
  }
  post.SetEnabled(false);
  EXPECT_FALSE(effect.IsLive());
  post._shader = nullptr;
  post.SetEnabled(true);
  scene.Tick(kFrame);
  EXPECT_FALSE(effect.IsLive());
}

TEST_F(PixelationTest, TheOscillatorFollowsTheFixedStepClockAndLeavesTheCellSizeAsItFoundIt) {
  PixelationPost& post = AddPost(eye, Shader("shaders/a"), 0.5f);
  PixelSizeOscillator& swing =
      scene.AddComponent<PixelSizeOscillator>(eye, [&](PixelSizeOscillator& o) {
        o.pixelCam = Scene::RefTo(post);
        o.startValue = 1.0f;
        o.endValue = 3.0f;
        o.speed = std::numbers::pi_v<float> / 2.0f;
      });
  for (auto [time, size] : {std::pair{0.0, 2.0f}, {1.0, 3.0f}, {3.0, 1.0f}, {2.0, 2.0f}}) {
    EXPECT_NEAR(swing.CellSizeAt(time), size, 1e-5f) << time;
  }
  // Frames of uneven length: the value follows the fixed steps taken, not the frame time.
  for (float frame : {0.013f, 0.05f, 0.031f, 0.2f}) {
    scene.Tick(frame);
    EXPECT_FLOAT_EQ(post._cellSize, swing.CellSizeAt(scene.time().FixedTime()));
  }
  EXPECT_GT(scene.time().FixedTime(), 0.0);
  swing.SetEnabled(false);
  EXPECT_FLOAT_EQ(post._cellSize, 0.5f);
}

TEST_F(PixelationTest, TheTransitionPixelatesOutAndBackInOverItsDuration) {
  PixelationPost& post = AddPost(eye, Shader("shaders/a"), 0.01f);
  auto& pulse = scene.AddComponent<PixelationTransition>(eye, [&](PixelationTransition& t) {
    t.pixelCam = Scene::RefTo(post);
    t.peakCellSize = 5.0f;
    t.duration = 0.5f;
  });
  ImageEffect& effect = EffectOf(eye);
  scene.Tick(kFrame);
  EXPECT_FALSE(effect.IsLive());
  scene.time().SetTimeScale(0.0f);  // real time: a paused game still sees it
  pulse.Play();
  float peak = 0.0f;
  for (int frame = 0; frame < 29; ++frame) {
    scene.Tick(kFrame);
    peak = std::max(peak, post._cellSize);
    EXPECT_TRUE(pulse.Playing());
    EXPECT_TRUE(effect.IsLive());
  }
  EXPECT_NEAR(peak, 5.0f, 0.05f);
  EXPECT_LT(post._cellSize, 1.0f);  // on its way back
  scene.Tick(kFrame);
  EXPECT_FALSE(pulse.Playing());
  EXPECT_FLOAT_EQ(post._cellSize, 0.01f);
  scene.Tick(kFrame);
  EXPECT_FALSE(effect.IsLive());

  // Cut short, it puts the rest back at once; a second Play starts from the rest, not the peak.
  pulse.Play();
  Run(0.2f);
  pulse.Play();
  Run(0.25f);
  EXPECT_NEAR(post._cellSize, 5.0f, 0.1f);
  pulse.SetEnabled(false);
  EXPECT_FLOAT_EQ(post._cellSize, 0.01f);
}

// The shipped shader on screen: a 4 x 4 texture over the whole frame (16 pixels a texel),
// in cells of half the screen laid from its centre, shows the colour at each cell's centre;
// one colour bit rounds each channel to 0 or 1.
class ShippedPixelationTest : public RenderTest {};

TEST_F(ShippedPixelationTest, CellsShowTheColourAtTheirCentreWithTheBitsKept) {
  Log log{false};
  ComponentRegistry registry;
  Content content{INK_SOURCE_CONTENT_DIR, registry, log};
  RegisterPlatformAssets(content);
  Result<Asset<EffectShader>> shader = content.assets().Get<EffectShader>("shaders/pixelation");
  ASSERT_TRUE(shader.Ok()) << shader.Error();

  Camera& camera = AddCamera({0.2f, 0.4f, 0.6f, 1});
  camera.orthographic = true;
  camera.orthographicSize = 0.5f;
  auto image = std::make_shared<Texture>(4, 4, 0xff0000ffu);  // red
  image->nearestFilter = true;
  image->Texel(1, 1)[1] = 255;  // yellow at the centre of the bottom left cell of 2 x 2
  image->Texel(3, 3)[2] = 150;  // (1, 0, 0.59) at the centre of the top right one
  MeshRenderer& quad = AddMesh("quad", {MakeMaterial({1, 1, 1, 1})});
  quad.MaterialInstance(0).image = image;
  auto& post = scene().AddComponent<PixelationPost>(camera.NodeHandle(), [&](PixelationPost& p) {
    p._shader = shader.Value();
    p._cellSize = 50.0f;
  });
  Draw();
  EXPECT_TRUE(Near(At(2, 2), {1, 1, 0, 1}));
  EXPECT_TRUE(Near(At(30, 30), {1, 1, 0, 1}));
  EXPECT_TRUE(Near(At(34, 2), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(At(62, 62), {1, 0, 150.0f / 255.0f, 1}));
  post._colorBits = 1;
  Draw();
  EXPECT_TRUE(Near(At(62, 62), {1, 0, 1, 1}));
  EXPECT_TRUE(Near(At(2, 2), {1, 1, 0, 1}));
}

}  // namespace
}  // namespace ink::test
