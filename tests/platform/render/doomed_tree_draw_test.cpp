// A tree destroyed during a frame is gone from that frame's picture already: the frame a level
// is replaced shows no ghost of it (meshes, particles), and the counted cost leaves it out.
#include <gtest/gtest.h>

#include "platform/render/frame_cost.h"
#include "platform/render/particle_emitter.h"
#include "tests/platform/render/render_fixture.h"
#include "tests/support/colours.h"

namespace ink {
namespace {

using test::Near;
using test::RenderTest;

using test::kRed;
using test::kSky;

// Destroys `tree` in its Update, once, and counts the frame's cost after it.
class DestroyAndCount : public Component {
  INK_COMPONENT(DestroyAndCount)
 public:
  NodeRef tree;
  FrameCost cost{-1, -1};

 protected:
  void Update() override {
    if (tree.IsNull()) return;
    scene().Destroy(tree);
    tree = {};
  }
  void LateUpdate() override { cost = CountFrameCost(scene()); }
};

TEST_F(RenderTest, ATreeDestroyedDuringAFrameIsNotInThatFramesPicture) {
  AddCamera(kSky);
  NodeRef level = scene().CreateNode("Level");
  MeshRenderer& box = AddMesh("box", {test::MakeMaterial(kRed)}, {0, 0, 0}, Vec3(4.0f));
  box.node().SetParent(level);
  NodeRef confetti = scene().CreateNode("Confetti", level);
  ParticleEmitter& emitter =
      scene().AddComponent<ParticleEmitter>(confetti, [](ParticleEmitter& e) {
        e.startColor = kRed;
        e.startSpeed = 0.0f;
        e.gravity = 0.0f;
        e.startSize = 3.0f;
        e.endSize = 3.0f;
      });
  emitter.Play();
  DestroyAndCount& doom = scene().AddComponent<DestroyAndCount>(scene().CreateNode("Doom"));
  scene().Tick(1.0f / 60.0f);
  Draw();
  ASSERT_TRUE(Near(Centre(), kRed)) << "the tree shows before it is destroyed";
  ASSERT_FALSE(emitter.Particles().empty());

  doom.tree = level;
  scene().Tick(1.0f / 60.0f);  // drawn in its Render phase, before the tree goes
  ReadBack();
  EXPECT_TRUE(Near(Centre(), kSky));
  EXPECT_EQ(doom.cost.drawCalls, 0);
  EXPECT_FALSE(scene().IsAlive(level));
}

}  // namespace
}  // namespace ink
