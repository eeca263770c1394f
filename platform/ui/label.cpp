// Text layout: UTF-8 to glyphs, greedy wrapping at spaces, alignment, and quads placed
// relative to the label's rectangle so that moving the label costs nothing.
#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/texture.h"
#include "platform/ui/font.h"
#include "platform/ui/ui.h"

namespace ink {

namespace {

constexpr uint8_t kNewline = 0xff;
constexpr uint8_t kSpace = uint8_t(Font::GlyphIndex(' '));

// Decodes one UTF-8 sequence at text[i], advancing i. A malformed byte reads as one
// replacement (which the font draws as '?').
uint32_t NextCodePoint(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return uint8_t(text[k]); };
  uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xf0 && lead < 0xf8 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
  if (extra < 0) return 0xfffd;
  uint32_t code = lead & (0x3f >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (byte(i) & 0xc0) != 0x80) return 0xfffd;
    code = (code << 6) | (byte(i++) & 0x3f);
  }
  return code;
}

// The longest prefix of at most `limit` bytes that ends on a whole character.
std::string_view CutAt(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (uint8_t(text[end]) & 0xc0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void Label::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text_);
  v("fontSize", fontSize_, FieldRange{0, 1000});
  v("alignment", alignment_);
  v("wrap", wrap_);
  v("shrinkToFit", shrinkToFit_);
  v("outlineColor", outlineColor);
  v("outlineWidth", outlineWidth, FieldRange{0, 100});
  v("plateColor", plateColor);
  v("platePadding", platePadding);
  if (v.IsReading()) {
    text_ = std::string(CutAt(text_, kMaxTextBytes));
    decoded_ = arranged_ = false;
    if (!std::isfinite(outlineWidth)) outlineWidth = 0.0f;
  }
}

void Label::SetText(std::string_view text) {
  text = CutAt(text, kMaxTextBytes);
  if (text == text_) return;
  text_.assign(text);
  decoded_ = arranged_ = false;
}

void Label::SetFontSize(float size) {
  size = std::isfinite(size) && size > 0.0f ? size : 0.0f;
  if (size == fontSize_) return;
  fontSize_ = size;
  arranged_ = false;
}

void Label::SetAlignment(TextAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  arranged_ = false;
}

void Label::SetWrap(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  arranged_ = false;
}

void Label::SetShrinkToFit(bool shrink) {
  if (shrink == shrinkToFit_) return;
  shrinkToFit_ = shrink;
  arranged_ = false;
}

void Label::Decode() {
  glyphs_.clear();
  for (size_t i = 0; i < text_.size();) {
    uint32_t code = NextCodePoint(text_, i);
    if (code == '\n') {
      glyphs_.push_back(kNewline);
    } else if (code == '\t') {
      glyphs_.push_back(kSpace);
    } else if (code >= 32) {
      glyphs_.push_back(uint8_t(Font::GlyphIndex(code)));
    }
    // Other control characters (a stray '\r') take no room.
  }
  decoded_ = true;
}

void Label::BreakLines(float widthEm) {
  const Font& font = Font::Builtin();
  // Widths in em units: advances scale exactly with the size, so any baked size measures.
  const Font::Size& unit = font.SizeFor(0.0f);
  auto advance = [&](size_t i) {
    float a = unit.glyphs[glyphs_[i]].advance / unit.em;
    if (i + 1 < glyphs_.size() && glyphs_[i + 1] != kNewline) {
      a += font.Kerning(glyphs_[i], glyphs_[i + 1]);
    }
    return a;
  };
  lines_.clear();
  size_t begin = 0;
  while (begin <= glyphs_.size()) {
    float width = 0.0f;
    size_t end = begin;
    size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0.0f;
    while (end < glyphs_.size() && glyphs_[end] != kNewline) {
      float next = advance(end);
      if (wrap_ && end > begin && width + next > widthEm && glyphs_[end] != kSpace &&
          lastSpace != SIZE_MAX) {
        break;
      }
      if (glyphs_[end] == kSpace) {
        lastSpace = end;
        widthAtSpace = width;
      }
      width += next;
      ++end;
    }
    bool wrapped = end < glyphs_.size() && glyphs_[end] != kNewline;
    if (wrapped) {
      // Break at the last space; it belongs to neither line.
      lines_.push_back({begin, lastSpace, widthAtSpace});
      begin = lastSpace + 1;
    } else {
      lines_.push_back({begin, end, width});
      begin = end + 1;
    }
  }
}

void Label::Arrange() {
  Vec2 size{rect_.width, rect_.height};
  if (arranged_ && arrangedFor_ == size && arrangedScale_ == pixelScale_) return;
  if (!decoded_) Decode();
  arranged_ = true;
  arrangedFor_ = size;
  arrangedScale_ = pixelScale_;
  placed_.clear();

  // Laid out at the vertical pixel size; a squashed or stretched label scales x apart.
  float em = fontSize_ * std::fabs(pixelScale_.y);
  float stretch = pixelScale_.y != 0.0f ? std::fabs(pixelScale_.x / pixelScale_.y) : 0.0f;
  drawnFontSize_ = fontSize_;
  if (em <= 0.0f || stretch <= 0.0f || glyphs_.empty()) return;
  BreakLines(size.x / (em * stretch));
  if (shrinkToFit_ && size.x > 0.0f) {
    float widest = 0.0f;
    for (const Line& line : lines_) widest = std::max(widest, line.width * em * stretch);
    if (widest > size.x) {
      // Lines break at the same spaces at the smaller size: only the too-wide ones shrink it.
      const float k = size.x / widest;
      em *= k;
      drawnFontSize_ = fontSize_ * k;
      BreakLines(size.x / (em * stretch));
    }
  }

  const Font& font = Font::Builtin();
  const Font::Size& baked = font.SizeFor(em);
  float k = em / baked.em;  // baked pixels to drawn pixels
  float ascent = baked.ascent * k, descent = baked.descent * k;
  float lineHeight = (baked.ascent - baked.descent + baked.lineGap) * k;
  float blockHeight = ascent - descent + lineHeight * float(lines_.size() - 1);
  int column = int(alignment_) % 3, row = int(alignment_) / 3;
  float top = row == 0 ? size.y : row == 1 ? (size.y + blockHeight) * 0.5f : blockHeight;

  for (size_t l = 0; l < lines_.size(); ++l) {
    const Line& line = lines_[l];
    float lineWidth = line.width * em * stretch;
    float x = column == 0 ? 0.0f : column == 1 ? (size.x - lineWidth) * 0.5f : size.x - lineWidth;
    // Whole pixels for the pen keep unscaled text crisp.
    x = std::round(x);
    float baseline = std::round(top - ascent - lineHeight * float(l));
    for (size_t i = line.begin; i < line.end; ++i) {
      const Font::Glyph& g = baked.glyphs[glyphs_[i]];
      if (glyphs_[i] != kSpace && g.max.x > g.min.x) {
        placed_.push_back({{x + g.min.x * k * stretch, baseline + g.min.y * k},
                           {x + g.max.x * k * stretch, baseline + g.max.y * k},
                           g.uvMin,
                           g.uvMax});
      }
      float a = g.advance * k;
      if (i + 1 < line.end) a += font.Kerning(glyphs_[i], glyphs_[i + 1]) * em;
      x += a * stretch;
    }
  }
}

// Colours of the plate and the outline fade with the label's own alpha (a fading or tinted
// label), as the text does.
namespace {
Rgba Faded(Rgba c, const Rgba& own, const Rgba& tint) {
  c.a *= own.a > 0.0f ? tint.a / own.a : 0.0f;
  return c;
}
}  // namespace

void Label::DrawPlate(Overlay& overlay, Rgba tint) const {
  if (!(plateColor.a > 0.0f)) return;
  Vec2 lo = placed_.front().min, hi = placed_.front().max;
  for (const Placed& p : placed_) {
    lo = glm::min(lo, p.min);
    hi = glm::max(hi, p.max);
  }
  const Vec2 pad = platePadding * glm::abs(pixelScale_);
  const Vec2 origin = rect_.Min();
  OverlayQuad quad;
  quad.min = origin + lo - pad;
  quad.max = origin + hi + pad;
  quad.color = Faded(plateColor, color, tint);
  overlay.Add(quad);
}

// Eight copies under the text: a ring a few pixels wide reads as one outline.
void Label::DrawOutline(const Texture& atlas, Overlay& overlay, Rgba tint) const {
  if (!(outlineWidth > 0.0f && outlineColor.a > 0.0f)) return;
  const Rgba ring = Faded(outlineColor, color, tint);
  const Vec2 reach = outlineWidth * glm::abs(pixelScale_);
  static constexpr Vec2 kAround[] = {{1.0f, 0.0f},    {-1.0f, 0.0f},   {0.0f, 1.0f},
                                     {0.0f, -1.0f},   {0.71f, 0.71f},  {-0.71f, 0.71f},
                                     {0.71f, -0.71f}, {-0.71f, -0.71f}};
  const Vec2 origin = rect_.Min();
  for (Vec2 dir : kAround) {
    for (const Placed& p : placed_) {
      overlay.Add({origin + p.min + dir * reach, origin + p.max + dir * reach, p.uvMin, p.uvMax,
                   ring, &atlas});
    }
  }
}

void Label::Draw(Ui& ui, Overlay& overlay, Rgba color) {
  Arrange();
  if (placed_.empty()) return;
  const Texture& atlas = ui.FontTexture();
  DrawPlate(overlay, color);
  DrawOutline(atlas, overlay, color);
  Vec2 origin = rect_.Min();
  for (const Placed& p : placed_) {
    OverlayQuad quad;
    quad.min = origin + p.min;
    quad.max = origin + p.max;
    quad.uvMin = p.uvMin;
    quad.uvMax = p.uvMax;
    quad.color = color;
    quad.texture = &atlas;
    overlay.Add(quad);
  }
}

}  // namespace ink
