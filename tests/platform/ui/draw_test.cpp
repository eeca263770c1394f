// What the UI hands the renderer: overlay quads in window pixels, back to front. Labels place
// glyphs from the font atlas inside their rectangle; images fill from the left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/render/texture.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

class UiDraw : public UiFixture {
 protected:
  Label& MakeLabel(NodeRef parent, const RectLayout& shape, std::string_view text,
                   TextAlignment alignment = TextAlignment::MiddleCenter) {
    NodeRef node = MakeRect(parent, shape, "Label");
    return scene.AddComponent<Label>(node, [&](Label& l) {
      l.SetText(text);
      l.SetFontSize(60);
      l.SetAlignment(alignment);
    });
  }
  bool Inside(const OverlayQuad& q, const UiRect& r) {
    return q.min.x >= r.x - 1e-3f && q.min.y >= r.y - 1e-3f && q.max.x <= r.x + r.width + 1e-3f &&
           q.max.y <= r.y + r.height + 1e-3f;
  }
};

TEST_F(UiDraw, LabelGlyphsSitInsideItsRectInReadingOrder) {
  NodeRef canvas = MakeCanvas();
  Label& label = MakeLabel(canvas, {.size = {600, 120}}, "LEVEL 1");
  Tick();
  const UiRect rect = label.DrawnRect();  // 300 x 60 pixels around the centre
  ASSERT_EQ(Quads().size(), 6u);          // one a letter; the space draws nothing
  const Texture& atlas = Ui::Of(scene).FontTexture();
  float left = rect.x + rect.width, right = rect.x;
  for (size_t i = 0; i < Quads().size(); ++i) {
    const OverlayQuad& q = Quads()[i];
    EXPECT_TRUE(Inside(q, rect)) << i;
    EXPECT_EQ(q.texture, &atlas);
    EXPECT_LT(q.uvMin.x, q.uvMax.x);
    EXPECT_LT(q.uvMin.y, q.uvMax.y);
    if (i > 0) {
      EXPECT_GT(q.min.x, Quads()[i - 1].min.x);
    }
    left = std::min(left, q.min.x);
    right = std::max(right, q.max.x);
  }
  // Centred: as much room on the left as on the right, to a pixel.
  EXPECT_NEAR(left - rect.x, rect.x + rect.width - right, 1.5f);
  // Capitals of an em of 30 pixels stand about 22 pixels tall.
  EXPECT_NEAR(Quads()[0].max.y - Quads()[0].min.y, 22.0f, 2.0f);
}

TEST_F(UiDraw, TextScalesWithItsPanel) {
  NodeRef canvas = MakeCanvas();
  NodeRef panel = MakeRect(canvas, {.size = {800, 400}});
  MakeLabel(panel, {.size = {600, 120}}, "WIN");
  Tick();
  std::vector<OverlayQuad> full = Quads();
  N(panel).SetLocalScale({0.5f, 0.5f, 1.0f});  // half way through a scale-in
  Tick();
  ASSERT_EQ(Quads().size(), full.size());
  for (size_t i = 0; i < full.size(); ++i) {
    Vec2 fromCentre = (full[i].min + full[i].max) * 0.5f - Vec2(270, 480);
    Vec2 nowFromCentre = (Quads()[i].min + Quads()[i].max) * 0.5f - Vec2(270, 480);
    EXPECT_NEAR(nowFromCentre.x, fromCentre.x * 0.5f, 1.0f) << i;
    EXPECT_NEAR(Quads()[i].max.y - Quads()[i].min.y, (full[i].max.y - full[i].min.y) * 0.5f, 1.0f);
  }
  N(panel).SetLocalScale({0.0f, 0.0f, 1.0f});
  Tick();
  EXPECT_TRUE(Quads().empty());
}

TEST_F(UiDraw, AlignmentPutsTextInTheCornersItNames) {
  NodeRef canvas = MakeCanvas();
  Label& label = MakeLabel(canvas, {.size = {800, 400}}, "AB", TextAlignment::UpperLeft);
  Tick();
  const UiRect r = label.DrawnRect();
  EXPECT_NEAR(Quads().front().min.x, r.x, 3.0f);
  EXPECT_NEAR(Quads().front().max.y, r.y + r.height, 8.0f);
  label.SetAlignment(TextAlignment::LowerRight);
  Tick();
  EXPECT_NEAR(Quads().back().max.x, r.x + r.width, 3.0f);
  EXPECT_NEAR(Quads().back().min.y, r.y, 10.0f);
  EXPECT_GE(Quads().back().min.y, r.y);
}

TEST_F(UiDraw, CharactersOutsideTheAtlasDrawAsQuestionMarks) {
  NodeRef canvas = MakeCanvas();
  Label& label = MakeLabel(canvas, {.size = {800, 200}}, "?");
  Tick();
  ASSERT_EQ(Quads().size(), 1u);
  const OverlayQuad question = Quads()[0];
  for (const char* text : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xff"}) {
    label.SetText(text);  // é, €, an emoji, a stray byte: one character each
    Tick();
    ASSERT_EQ(Quads().size(), 1u) << text;
    EXPECT_EQ(Quads()[0].uvMin, question.uvMin) << text;
    EXPECT_EQ(Quads()[0].uvMax, question.uvMax) << text;
  }
}

TEST_F(UiDraw, LongTextWrapsAtSpacesInsideTheWidth) {
  NodeRef canvas = MakeCanvas();
  Label& label = MakeLabel(canvas, {.size = {500, 600}}, "DRAG TO AIM AND HOLD TO FIRE",
                           TextAlignment::UpperCenter);
  Tick();
  const UiRect r = label.DrawnRect();
  std::vector<float> baselines;
  for (const OverlayQuad& q : Quads()) {
    EXPECT_GE(q.min.x, r.x - 1e-3f);
    EXPECT_LE(q.max.x, r.x + r.width + 1e-3f);
    baselines.push_back(std::round(q.max.y));
  }
  std::sort(baselines.begin(), baselines.end());
  baselines.erase(std::unique(baselines.begin(), baselines.end()), baselines.end());
  EXPECT_GE(baselines.size(), 3u);  // the capitals' tops: one a line

  label.SetWrap(false);
  label.SetText("LINE ONE\nLINE TWO");
  Tick();
  EXPECT_LT(Quads().back().max.y, Quads().front().min.y);  // the second line is below the first
}

// A title that must stay on one line, whatever its number: too wide, it shrinks to the width
// rather than wrapping or leaving the rectangle; narrow enough, it keeps its size.
TEST_F(UiDraw, AShrinkToFitLineShrinksOnlyUntilItFits) {
  NodeRef canvas = MakeCanvas();
  Label& label = MakeLabel(canvas, {.size = {800, 200}}, "LEVEL 1 COMPLETE");
  label.SetWrap(false);
  label.SetShrinkToFit(true);
  for (const char* title : {"LEVEL 1 COMPLETE", "LEVEL 99999 COMPLETE", "LEVEL 2147483648 FAIL"}) {
    label.SetText(title);
    Tick();
    const UiRect r = label.DrawnRect();
    float top = Quads().front().max.y, bottom = Quads().front().min.y;
    for (const OverlayQuad& q : Quads()) {
      EXPECT_TRUE(Inside(q, r)) << title;
      top = std::max(top, q.max.y);
      bottom = std::min(bottom, q.min.y);
    }
    EXPECT_LT(top - bottom, label.DrawnFontSize()) << title << ": one line";
  }
  label.SetText("LEVEL 1");
  Tick();
  EXPECT_EQ(label.DrawnFontSize(), 60.0f) << "a line that fits keeps its size";
}

// The outline goes under the text as eight offset copies in its colour, the plate under both
// around the drawn lines; an empty label draws neither.
TEST_F(UiDraw, OutlineAndPlateGoUnderTheText) {
  NodeRef canvas = MakeCanvas();
  Label& label = MakeLabel(canvas, {.size = {800, 200}}, "PAINT");
  label.outlineWidth = 4.0f;
  label.outlineColor = {0, 0, 0, 1};
  label.plateColor = {0.1f, 0.1f, 0.2f, 0.5f};
  label.platePadding = {20.0f, 10.0f};
  Tick();
  ASSERT_EQ(Quads().size(), 1u + 8u * 5u + 5u);
  const OverlayQuad& plate = Quads().front();
  EXPECT_EQ(plate.texture, nullptr);
  EXPECT_EQ(plate.color.a, 0.5f);
  const OverlayQuad& first = Quads()[1 + 8 * 5];
  EXPECT_LE(plate.min.x, first.min.x - 10.0f + 1e-3f) << "half the padding, in pixels";
  for (size_t i = 1; i <= 8 * 5; ++i) EXPECT_EQ(Quads()[i].color, (Rgba{0, 0, 0, 1}));
  EXPECT_EQ(Quads()[1].min - first.min, Vec2(2.0f, 0.0f)) << "four canvas units to the right";

  label.SetText("");
  Tick();
  EXPECT_TRUE(Quads().empty());
}

// Destroys `tree` in its Update, once: the UI of a level replaced during a frame.
class DestroyInUpdate : public Component {
  INK_COMPONENT(DestroyInUpdate)
 public:
  NodeRef tree;

 protected:
  void Update() override {
    if (!tree.IsNull()) scene().Destroy(std::exchange(tree, NodeRef{}));
  }
};

TEST_F(UiDraw, ATreeDestroyedDuringAFrameDrawsNothingInIt) {
  NodeRef canvas = MakeCanvas();
  NodeRef panel = MakeImage(canvas, {.size = {400, 40}});
  MakeLabel(panel, {.size = {400, 40}}, "GONE");
  DestroyInUpdate& doom = scene.AddComponent<DestroyInUpdate>(scene.CreateNode("Doom"));
  Tick();
  ASSERT_EQ(Quads().size(), 5u);
  doom.tree = panel;
  Tick();
  EXPECT_TRUE(Quads().empty());
}

TEST_F(UiDraw, ImageFillCoversTheLeftPartOfItsRect) {
  NodeRef canvas = MakeCanvas();
  NodeRef bar = MakeImage(canvas, {.size = {400, 40}});  // pixels 170..370 x 470..490
  Image& image = *N(bar).GetComponent<Image>();
  image.color = {0.2f, 0.8f, 0.4f, 1.0f};
  image.SetFillAmount(0.5f);
  Tick();
  ASSERT_EQ(Quads().size(), 1u);
  const OverlayQuad& q = Quads()[0];
  EXPECT_EQ(q.min, Vec2(170, 470));
  EXPECT_EQ(q.max, Vec2(270, 490));
  EXPECT_EQ(q.uvMin, Vec2(0, 0));
  EXPECT_EQ(q.uvMax, Vec2(0.5f, 1));
  EXPECT_EQ(q.color, image.color);
  EXPECT_EQ(q.texture, nullptr);

  struct Case {
    float set, read;
  };
  for (Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{NAN, 0.0f}, Case{0.25f, 0.25f}}) {
    image.SetFillAmount(c.set);
    EXPECT_EQ(image.FillAmount(), c.read) << c.set;
  }
  image.SetFillAmount(0.0f);
  Tick();
  EXPECT_TRUE(Quads().empty());
}

TEST_F(UiDraw, QuadsComeBackToFrontAndHiddenOrClearGraphicsDrawNothing) {
  NodeRef canvas = MakeCanvas();
  NodeRef back = MakeImage(canvas, {.size = {800, 800}});
  NodeRef clear = MakeImage(canvas, {.size = {100, 100}});
  N(clear).GetComponent<Image>()->color.a = 0.0f;  // a touch area: hit, never drawn
  NodeRef front = MakeImage(back, {.size = {200, 200}});
  NodeRef hidden = MakeImage(canvas, {.size = {100, 100}});
  N(hidden).SetActive(false);
  Tick();
  ASSERT_EQ(Quads().size(), 2u);
  EXPECT_EQ(Quads()[0].max.x - Quads()[0].min.x, 400.0f);  // the parent first
  EXPECT_EQ(Quads()[1].max.x - Quads()[1].min.x, 100.0f);
  EXPECT_EQ(Ui::Of(scene).Raycast({270, 480}), N(clear).GetComponent<Image>());
  (void)front;

  N(canvas).SetActive(false);
  Tick();
  EXPECT_TRUE(Quads().empty());
}

TEST_F(UiDraw, FontAtlasHoldsEveryPrintableCharacter) {
  const Font& font = Font::Builtin();
  auto texture = font.MakeTexture();
  EXPECT_TRUE(texture->clampToEdge);
  for (float em : Font::kBakedSizes) {
    const Font::Size& size = font.SizeFor(em);
    EXPECT_EQ(size.em, em);
    EXPECT_GT(size.ascent, 0.0f);
    EXPECT_LT(size.descent, 0.0f);
    for (int c = '!'; c <= '~'; ++c) {
      const Font::Glyph& g = size.glyphs[Font::GlyphIndex(c)];
      EXPECT_GT(g.max.x, g.min.x) << char(c);
      EXPECT_GT(g.advance, 0.0f) << char(c);
      // Coverage where the glyph is: its centre texel or one near it is inked.
      int x0 = int(g.uvMin.x * texture->Width()), x1 = int(g.uvMax.x * texture->Width());
      int y0 = int(g.uvMin.y * texture->Height()), y1 = int(g.uvMax.y * texture->Height());
      int inked = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) inked += texture->Texel(x, y)[3] > 128;
      EXPECT_GT(inked, 0) << char(c) << " at " << em;
    }
  }
  EXPECT_EQ(font.SizeFor(10).em, 24.0f);
  EXPECT_EQ(font.SizeFor(30).em, 48.0f);
  EXPECT_EQ(font.SizeFor(500).em, 96.0f);
}

}  // namespace
}  // namespace ink::test
