// The overlay drawn off-screen over a real frame: it changes the picture only while shown,
// leaves the renderer's state as it found it, and its views draw into the world.
#include "platform/devtools/dev_overlay.h"

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "tests/platform/render/render_fixture.h"

namespace ink {
namespace {

using test::RenderTest;

class OverlayTest : public RenderTest {
 protected:
  std::vector<uint8_t> Frame() {
    graphics().Render();
    std::vector<uint8_t> pixels;
    graphics().ReadPixels(pixels);
    return pixels;
  }
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    // Wide enough that the box shows to the right of the overlay's panel.
    Screen::Of(scene()).width = 400;
    Screen::Of(scene()).height = 600;
    AddCamera();
    MeshRenderer& box = AddMesh("box", {test::MakeMaterial({1, 0, 0, 1})}, {3, 0, 0});
    scene().AddComponent<BoxCollider>(box.NodeHandle());
  }
};

TEST_F(OverlayTest, DrawsOverTheFrameOnlyWhileShownAndLeavesTheGameFrameAsItWas) {
  const std::vector<uint8_t> game = Frame();
  Result<DevOverlay*> attached = DevOverlay::Attach(scene(), graphics(), nullptr, {});
  ASSERT_TRUE(attached.Ok()) << attached.Error();
  DevOverlay& overlay = *attached.Value();
  EXPECT_EQ(DevOverlay::Find(scene()), &overlay);
  EXPECT_EQ(Frame(), game) << "hidden, it draws nothing";

  overlay.SetVisible(true);
  for (int i = 0; i < 3; ++i) scene().Tick(1.0f / 60.0f);  // frames for its graph
  const std::vector<uint8_t> shown = Frame();
  EXPECT_NE(shown, game);

  overlay.SetVisible(false);
  EXPECT_EQ(Frame(), game) << "the game draws the same after the overlay did";
}

TEST_F(OverlayTest, AViewDrawsIntoTheWorldWhileItIsOn) {
  DevOverlay& overlay = *DevOverlay::Attach(scene(), graphics(), nullptr, {}).Value();
  overlay.SetVisible(true);
  for (const OverlayView& view : overlay.Views()) overlay.SetViewOn(view.name, false);
  // Without ticks the panel settles into the same picture; then only the view changes.
  for (int i = 0; i < 4; ++i) Frame();
  const std::vector<uint8_t> without = Frame();
  ASSERT_EQ(Frame(), without);
  ASSERT_TRUE(overlay.SetViewOn("colliders", true));
  EXPECT_NE(Frame(), without);
  EXPECT_FALSE(overlay.SetViewOn("no such view", true));
}

}  // namespace
}  // namespace ink
