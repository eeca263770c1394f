// The UI as the renderer really draws it: a canvas laid out by the real Ui module, its overlay
// drawn off-screen over a camera's background and read back, so what a player would see is
// checked pixel by pixel (the quads alone are checked in tests/platform/ui).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_node.h"
#include "tests/platform/render/render_fixture.h"

namespace ink {
namespace {

using test::Near;

constexpr Rgba kNight{0.05f, 0.1f, 0.2f, 1}, kYellow{1, 0.9f, 0.1f, 1}, kGrass{0.2f, 0.8f, 0.3f, 1};

// Whole window pixels, bottom left corner and size.
struct PixelRect {
  int x, y, width, height;
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

class UiDrawTest : public test::RenderTest {
 protected:
  // Wide enough for a word at a readable size.
  static constexpr int kWidth = 256, kHeight = 128;

  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    Screen::Of(scene()).width = kWidth;
    Screen::Of(scene()).height = kHeight;
    AddCamera(kNight);
    // No scaler: a canvas unit is a window pixel, so rectangles land on whole pixels.
    canvas_ = scene().CreateNode("Canvas");
    scene().AddComponent<Canvas>(canvas_);
  }

  // A rect node under the canvas, anchored at its bottom left corner.
  NodeRef MakeRect(const PixelRect& at, std::string name) {
    NodeRef node = scene().CreateNode(std::move(name), canvas_);
    scene().AddComponent<RectNode>(node, [&](RectNode& r) {
      r.SetAnchors({0, 0}, {0, 0});
      r.SetPivot({0, 0});
      r.SetAnchoredPosition({float(at.x), float(at.y)});
      r.SetSizeDelta({float(at.width), float(at.height)});
    });
    return node;
  }

  // A frame run (the UI lays out and fills the overlay), drawn and read back.
  void Frame() {
    scene().Tick(1.0f / 60.0f);
    Draw();
  }

  // Which pixels differ from the background, row by row from the bottom left.
  std::vector<bool> LitPixels() const {
    std::vector<bool> lit;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) lit.push_back(!Near(At(x, y), kNight, 1));
    return lit;
  }

  // Every pixel of `area` is `color`; stops at the first that is not.
  ::testing::AssertionResult Filled(const PixelRect& area, Rgba color) const {
    for (int y = area.y; y < area.y + area.height; ++y) {
      for (int x = area.x; x < area.x + area.width; ++x) {
        if (auto near = Near(At(x, y), color); !near)
          return near << " at (" << x << ", " << y << ")";
      }
    }
    return ::testing::AssertionSuccess();
  }

  NodeRef canvas_;
};

TEST_F(UiDrawTest, ALabelInksItsOwnRectOnlyAndEachTextItsOwnShapes) {
  const PixelRect rect{48, 34, 160, 60};
  NodeRef node = MakeRect(rect, "Label");
  Label& label = scene().AddComponent<Label>(node, [](Label& l) {
    l.color = kYellow;
    l.SetFontSize(40);
    l.SetAlignment(TextAlignment::MiddleCenter);
    l.SetText("INK");
  });

  std::vector<std::vector<bool>> shapes;
  for (const char* text : {"INK", "COVER", "INK"}) {
    label.SetText(text);
    Frame();
    int inked = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        bool background = Near(At(x, y), kNight, 1);
        if (rect.Contains(x, y)) {
          inked += bool(Near(At(x, y), kYellow));  // the solid middle of a stroke
        } else {
          outside += !background;
        }
      }
    }
    // Strokes of a 40 pixel em are several pixels wide: many pixels in full colour.
    EXPECT_GT(inked, 200) << text;
    EXPECT_EQ(outside, 0) << text;
    shapes.push_back(LitPixels());
  }
  EXPECT_NE(shapes[0], shapes[1]);
  EXPECT_EQ(shapes[0], shapes[2]);  // the same text draws the same pixels again
}

TEST_F(UiDrawTest, AnImageHalfFilledCoversTheLeftHalfOfItsRect) {
  const PixelRect rect{64, 32, 128, 48};
  NodeRef node = MakeRect(rect, "Bar");
  Image& bar = scene().AddComponent<Image>(node, [](Image& i) { i.color = kGrass; });
  bar.SetFillAmount(0.5f);
  Frame();
  EXPECT_TRUE(Filled({64, 32, 64, 48}, kGrass));
  EXPECT_TRUE(Filled({128, 32, 64, 48}, kNight));
  // Nothing spills over the rect's other edges.
  EXPECT_TRUE(Filled({64, 31, 64, 1}, kNight));
  EXPECT_TRUE(Filled({64, 80, 64, 1}, kNight));
  EXPECT_TRUE(Filled({63, 32, 1, 48}, kNight));

  bar.SetFillAmount(1.0f);
  Frame();
  EXPECT_TRUE(Filled(rect, kGrass));
  EXPECT_TRUE(Filled({192, 32, 1, 48}, kNight));
}

TEST_F(UiDrawTest, AButtonsImageFillsItsRectAndDarkensWhileHeld) {
  const PixelRect rect{40, 20, 96, 40};
  NodeRef node = MakeRect(rect, "Play");
  scene().AddComponent<Image>(node, [](Image& i) { i.color = kGrass; });
  Button& button = scene().AddComponent<Button>(node);
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  Frame();
  EXPECT_TRUE(Filled(rect, kGrass));
  for (PixelRect edge : {PixelRect{39, 20, 1, 40}, PixelRect{136, 20, 1, 40},
                         PixelRect{40, 19, 96, 1}, PixelRect{40, 60, 96, 1}}) {
    EXPECT_TRUE(Filled(edge, kNight)) << edge.x << ", " << edge.y;
  }

  const Vec2 middle{88, 40};
  Input::Of(scene()).Push({PointerPhase::Down, middle});
  Frame();
  const Rgba tint = button.pressedTint;
  EXPECT_TRUE(Filled(rect, {kGrass.r * tint.r, kGrass.g * tint.g, kGrass.b * tint.b, 1}));
  Input::Of(scene()).Push({PointerPhase::Up, middle});
  Frame();
  EXPECT_TRUE(Filled(rect, kGrass));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ink
