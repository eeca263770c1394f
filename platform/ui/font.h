// The UI's one typeface, DejaVu Sans Bold, compiled into the binary and baked once per process
// into an alpha atlas at a few em sizes (text is drawn from the nearest size at or above what
// it needs, scaled down, so it stays sharp). Printable ASCII only: anything else draws as '?'.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/math.h"

namespace ink {

class Texture;

class Font {
 public:
  static constexpr int kFirstChar = 32;  // ' '
  static constexpr int kCharCount = 95;  // ' ' .. '~'
  static constexpr int kFallbackChar = '?';
  static constexpr std::array<float, 3> kBakedSizes = {24.0f, 48.0f, 96.0f};

  struct Glyph {
    Vec2 min{0.0f}, max{0.0f};  // box from the pen on the baseline, pixels, y up
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    float advance = 0.0f;
  };
  struct Size {
    float em = 0.0f;                                      // pixels per em
    float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;  // pixels; descent is negative
    std::array<Glyph, kCharCount> glyphs;
  };

  // Baked on first use; immutable afterwards, so every scene can share it.
  static const Font& Builtin();

  // The baked size to draw `em` pixels from.
  const Size& SizeFor(float em) const;
  // Kerning between two glyph indices (0 .. kCharCount-1), in em units.
  float Kerning(int left, int right) const { return kerning_[left * kCharCount + right]; }
  // The glyph index of a code point.
  static constexpr int GlyphIndex(uint32_t codePoint) {
    return codePoint >= uint32_t(kFirstChar) && codePoint < uint32_t(kFirstChar + kCharCount)
               ? int(codePoint) - kFirstChar
               : kFallbackChar - kFirstChar;
  }

  int AtlasWidth() const { return width_; }
  int AtlasHeight() const { return height_; }
  // A texture of the atlas for one scene's renderer: white, the glyphs' coverage in alpha.
  std::unique_ptr<Texture> MakeTexture() const;

 private:
  Font() = default;
  bool Bake(int width, int height);

  std::vector<Size> sizes_;
  std::vector<float> kerning_;
  std::vector<uint8_t> alpha_;  // rows top to bottom, as the packer writes them
  int width_ = 0, height_ = 0;
};

}  // namespace ink
