// A text label drawn in its node's rectangle: `fontSize` in canvas units (the em size),
// aligned in nine ways, wrapped at spaces when a line would leave the rectangle (a word longer
// than the whole width overflows instead), '\n' starting a new line. Text that does not fit
// in height overflows the rectangle rather than being cut. With `shrinkToFit` a line that
// would still leave the rectangle (a word too long, or any line when not wrapping) makes the
// whole text smaller until it fits; an outline draws the glyphs around in another colour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/content/fields.h"
#include "platform/ui/graphic.h"

namespace ink {

class Texture;

enum class TextAlignment : int32_t {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::string_view names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                               "LowerLeft",  "LowerCenter",  "LowerRight"};
};

class Label : public Graphic {
  INK_COMPONENT(Label)
 public:
  static constexpr size_t kMaxTextBytes = 4096;

  const std::string& Text() const { return text_; }
  // Text longer than kMaxTextBytes is cut there (at a whole character).
  void SetText(std::string_view text);
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(TextAlignment alignment);
  bool Wrap() const { return wrap_; }
  void SetWrap(bool wrap);
  bool ShrinkToFit() const { return shrinkToFit_; }
  void SetShrinkToFit(bool shrink);
  // The size the text is drawn at, in canvas units, as of the last layout.
  float DrawnFontSize() const { return drawnFontSize_; }

  // Outlined text: glyphs drawn first at eight offsets of `outlineWidth` canvas units in
  // `outlineColor` (fading with the label's own alpha); a width of 0 draws none.
  Rgba outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 0.0f;
  // A plate behind the text: the box around the drawn lines grown by `platePadding` canvas
  // units each way, in `plateColor`; a clear colour (the default) draws none, and neither
  // does a label without text.
  Rgba plateColor{0.0f, 0.0f, 0.0f, 0.0f};
  Vec2 platePadding{0.0f};

  void Fields(FieldVisitor& v) override;

 protected:
  void Draw(Ui& ui, Overlay& overlay, Rgba color) override;

 private:
  struct Placed {
    Vec2 min, max;  // pixels from the rectangle's bottom left corner
    Vec2 uvMin, uvMax;
  };
  struct Line {
    size_t begin, end;  // indices into glyphs_
    float width;        // em units
  };

  void DrawPlate(Overlay& overlay, Rgba tint) const;
  void DrawOutline(const Texture& atlas, Overlay& overlay, Rgba tint) const;
  void Decode();
  void BreakLines(float widthEm);
  // Rebuilds placed_ when the text, its size or the rectangle's size changed.
  void Arrange();

  std::string text_;
  float fontSize_ = 40.0f;
  TextAlignment alignment_ = TextAlignment::UpperLeft;
  bool wrap_ = true;
  bool shrinkToFit_ = false;
  float drawnFontSize_ = 0.0f;

  // Derived, kept between frames so that steady text costs no work and no allocation.
  bool decoded_ = false;
  std::vector<uint8_t> glyphs_;  // glyph index per character; '\n' kept as 0xff
  std::vector<Line> lines_;
  std::vector<Placed> placed_;
  bool arranged_ = false;
  Vec2 arrangedFor_{-1.0f};  // the rectangle size placed_ was built for
  Vec2 arrangedScale_{0.0f};
};

}  // namespace ink
