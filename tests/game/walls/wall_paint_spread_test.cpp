// A wall's paint on screen, on the shipped wall: the wall is painted for the game by the first
// hit at once, while its colour spreads from where a real ball struck it, then punches and
// bursts; a restart in the middle leaves it unpainted.
#include "game/walls/wall_paint_spread.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/cannon/bullet.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"
#include "tests/game/walls/wall_colours.h"

namespace ink::test {
namespace {

class WallPaintSpreadTest : public GameFixture {
 protected:
  WallPaintSpreadTest()
      : green(MakeColor(ColorState::GREEN, kGreen, kGreenGlow, kGreen)),
        blue(MakeColor(ColorState::BLUE, {0.1f, 0.2f, 0.9f, 1.0f}, {}, {})) {
    wall = Get<Wall>(Spawn("prefabs/wall_3"));
    wall->Init(SessionInfo(blue, green, {}, {}, {}));
    spread = scene.Get(wall->mr)->node().GetComponent<WallPaintSpread>();
  }

  // A paint ball flying at the wall's face `x` along it, reporting its hit as the level does.
  void Throw(float x) {
    NodeRef ball = Spawn("prefabs/paint_ball");
    scene.Get(ball)->SetPosition({x, 0.8f, -3.0f});
    Bullet& bullet = *Get<Bullet>(ball);
    bullet.InitBullet({}, [this](NodeRef) { wall->ChangeState(green); }, {});
    scene.Get(bullet.rb)->SetVelocity({0.0f, 2.0f, 20.0f});
  }
  const Material& Shows() { return scene.Get(wall->mr)->CurrentMaterial(0); }
  // The covers shown now, in the mesh's unit box.
  std::vector<const Node*> Covers() {
    std::vector<const Node*> shown;
    const Node& mesh = scene.Get(wall->mr)->node();
    for (NodeRef child : mesh.Children()) {
      const Node* n = scene.Get(child);
      if (n && n->ActiveSelf() && n->Name() == "PaintSpread") shown.push_back(n);
    }
    return shown;
  }
  float CoveredWidth() {
    float width = 0.0f;
    for (const Node* n : Covers()) width = std::max(width, n->LocalScale().x);
    return width;
  }

  ColorInfo green, blue;
  Wall* wall = nullptr;
  WallPaintSpread* spread = nullptr;
};

TEST_F(WallPaintSpreadTest, TheFirstHitPaintsAtOnceWhileTheColourSpreadsFromWhereItStruck) {
  ASSERT_NE(spread, nullptr);
  Throw(-3.0f);  // the left end of an 8-wide wall
  for (int i = 0; i < 30 && !wall->colored; ++i) scene.Tick(kFrame);
  ASSERT_TRUE(wall->colored) << "painted for the game by the hit itself";
  EXPECT_EQ(wall->state, ColorState::GREEN);
  ASSERT_TRUE(spread->Spreading());
  EXPECT_EQ(Shows().color, wall->EndAlbedo) << "the face still shows grey round the spread";
  ASSERT_FALSE(Covers().empty());
  for (const Node* n : Covers()) {
    EXPECT_LT(n->LocalPosition().x, -0.25f) << "round the impact, at the left";
  }
  const float first = CoveredWidth();
  EXPECT_LT(first, 0.5f);

  Run(0.1f);
  EXPECT_GT(CoveredWidth(), first) << "it grows";
  ParticleEmitter& burst = *scene.Get(spread->burst);
  EXPECT_FALSE(burst.IsPlaying());
  Run(0.2f);
  EXPECT_FALSE(spread->Spreading());
  EXPECT_TRUE(burst.IsPlaying()) << "the burst follows the spread";
  EXPECT_EQ(burst.startColor, kGreen);
  Run(0.3f);
  EXPECT_FALSE(spread->Playing());
  EXPECT_TRUE(Covers().empty());
  EXPECT_EQ(Shows().color, kGreen);
  EXPECT_EQ(Shows().emissionColor, kGreenGlow);
}

TEST_F(WallPaintSpreadTest, ARestartDuringTheSpreadLeavesTheWallUnpainted) {
  wall->ChangeState(green);
  scene.Tick(kFrame);
  ASSERT_TRUE(spread->Spreading());
  wall->Reset();
  Run(1.0f);
  EXPECT_FALSE(spread->Playing());
  EXPECT_TRUE(Covers().empty());
  EXPECT_EQ(Shows().color, wall->EndAlbedo);
  EXPECT_FALSE(scene.Get(spread->burst)->IsPlaying());

  wall->ChangeState(green);
  scene.Tick(kFrame);
  EXPECT_TRUE(spread->Spreading()) << "the next paint spreads again";
}

}  // namespace
}  // namespace ink::test
