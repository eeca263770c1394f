// Cameras draw only the node layers of their culling masks, meshes and particles alike, and a
// material handed to an image effect draws with its content shader and its own properties.
#include <gtest/gtest.h>

#include "platform/render/effect_material.h"
#include "platform/render/image_effect.h"
#include "platform/render/particle_emitter.h"
#include "platform/services/log.h"
#include "tests/platform/render/render_fixture.h"
#include "tests/support/colours.h"

namespace ink {
namespace {

using test::Near;
using test::RenderTest;

using test::kBlue;
using test::kRed;
using test::kSky;
constexpr int kOverLayer = 5;

class CameraLayersTest : public RenderTest {
 protected:
  ParticleEmitter& AddSpark(Vec3 position, Rgba color, int layer) {
    NodeRef node = scene().CreateNode("Spark");
    scene().Get(node)->SetLocalPosition(position);
    scene().Get(node)->SetLayer(layer);
    auto& e = scene().AddComponent<ParticleEmitter>(node, [&](ParticleEmitter& p) {
      p.burstCount = 1;
      p.startSpeed = 0;
      p.gravity = 0;
      p.lifetime = 100;
      p.startSize = p.endSize = 1;
      p.startColor = color;
    });
    e.Play();
    return e;
  }
};

// A main camera without the overlay layer and a second one that draws only it, after the
// first and clearing depth only: the overlay's box shows in front though it stands behind the
// level's wall, and its spark over the level's; nothing is drawn twice.
TEST_F(CameraLayersTest, ASecondCameraDrawsItsLayersOverTheFirstsImage) {
  Camera& main = AddCamera(kSky);
  main.cullingMask = ~(1 << kOverLayer);
  Camera& over = AddCamera({0, 0, 0, 1});
  over.cullingMask = 1 << kOverLayer;
  over.clear = CameraClear::DepthOnly;
  over.depth = 1;
  AddMesh("box", {test::MakeMaterial({0, 1, 0, 1})}, {0, 0, 0}, {3, 3, 1});  // the wall
  MeshRenderer& behind = AddMesh("box", {test::MakeMaterial(kRed)}, {-0.5f, 0, 4}, {1, 1, 1});
  scene().Get(behind.NodeHandle())->SetLayer(kOverLayer);
  AddSpark({1.0f, 0, -1}, kBlue, 0);
  AddSpark({1.0f, 0, -2}, {1, 1, 0, 1}, kOverLayer);
  scene().Tick(0.01f);
  Draw();
  EXPECT_TRUE(Near(At(2, 2), kSky));
  EXPECT_TRUE(Near(At(29, 32), kRed));          // behind the wall, drawn over it
  EXPECT_TRUE(Near(At(34, 26), {0, 1, 0, 1}));  // the wall elsewhere
  EXPECT_TRUE(Near(At(38, 32), {1, 1, 0, 1}));  // the overlay's spark over the level's
  EXPECT_EQ(graphics().Stats().objects, 2);     // each box by one camera
  EXPECT_EQ(graphics().Stats().particles, 2);

  over.cullingMask = 0;
  Draw();
  EXPECT_TRUE(Near(At(29, 32), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(At(38, 32), kBlue));
}

// Cells of half the image: each shows the colour at its centre. The material's properties
// count, not the effect's own, and its shader is built once under its content name.
TEST_F(CameraLayersTest, AnEffectMaterialDrawsWithItsShaderAndProperties) {
  Camera& camera = AddCamera(kSky);
  AddMesh("box", {test::MakeMaterial(kRed)}, {0, 0, 0}, {1, 1, 1});
  auto shader = std::make_shared<EffectShader>();
  shader->name = "shaders/test_cells";
  shader->source = R"(
uniform float _Cells;
void main() {
  vec2 cell = uImageSize / _Cells;
  fragColor = texture(uImage, (floor(vUv * uImageSize / cell) + 0.5) * cell / uImageSize);
}
)";
  auto material = std::make_shared<EffectMaterial>();
  material->shader = shader;
  material->SetFloat("_Cells", 2.0f);
  ImageEffect& effect = scene().AddComponent<ImageEffect>(camera.NodeHandle(), [&](ImageEffect& e) {
    e.shader = "invert";
    e.SetFloat("_Cells", 64.0f);
    e.material = material;
  });
  Draw();
  // 2 x 2 cells: every one samples at a quarter of the way in, the sky.
  EXPECT_TRUE(Near(Centre(), kSky));
  EXPECT_TRUE(Near(At(2, 2), kSky));
  material->SetFloat("_Cells", 1.0f);  // one cell, the red centre
  Draw();
  EXPECT_TRUE(Near(At(2, 2), kRed));

  // A shader that does not build is reported once and the image shows unchanged.
  LogCapture log(scene().log());
  auto broken = std::make_shared<EffectShader>(EffectShader{"shaders/broken", "void main() { x }"});
  effect.material = std::make_shared<EffectMaterial>(EffectMaterial{broken, {}});
  Draw();
  Draw();
  EXPECT_TRUE(Near(Centre(), kRed));
  EXPECT_TRUE(Near(At(2, 2), kSky));
  EXPECT_EQ(log.Count(LogLevel::Error, "effect \"shaders/broken\""), 1);
}

}  // namespace
}  // namespace ink
