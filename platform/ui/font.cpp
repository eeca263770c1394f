// Baking the embedded typeface with stb_truetype: one packed alpha atlas holding every baked
// size, vertical metrics and a kerning table.
#include "platform/ui/font.h"

#include <cstdio>
#include <cstdlib>

// Kept to this file: exported, its functions would stand in for the system's stb library
// that ImGui's font atlas links against, and whose rectangle packer they do not match.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/render/texture.h"

namespace ink {

// Generated at build time from the TTF (platform/ui/embed_font.cmake).
extern const uint8_t kUiFontData[];
extern const size_t kUiFontSize;

namespace {

// One texel of air around each glyph keeps linear filtering from bleeding neighbours in.
constexpr int kPadding = 1;

}  // namespace

const Font& Font::Builtin() {
  static const Font font = [] {
    Font baked;
    // The smallest atlas that holds everything: less memory on the GPU for the same text.
    for (auto [w, h] : {std::pair{512, 512}, {1024, 512}, {1024, 1024}, {2048, 2048}}) {
      if (baked.Bake(w, h)) return baked;
    }
    // The font is compiled in, so this is a build fault, not a content one.
    std::fprintf(stderr, "inkcover: the built-in UI font could not be baked\n");
    std::abort();
  }();
  return font;
}

bool Font::Bake(int width, int height) {
  width_ = width;
  height_ = height;
  alpha_.assign(size_t(width) * height, 0);
  sizes_.assign(kBakedSizes.size(), {});

  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, kUiFontData, stbtt_GetFontOffsetForIndex(kUiFontData, 0))) {
    return false;
  }
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);

  stbtt_pack_context pack;
  if (!stbtt_PackBegin(&pack, alpha_.data(), width, height, 0, kPadding, nullptr)) return false;
  bool packed = true;
  stbtt_packedchar chars[kCharCount];
  for (size_t i = 0; i < kBakedSizes.size() && packed; ++i) {
    float em = kBakedSizes[i];
    packed = stbtt_PackFontRange(&pack, kUiFontData, 0, STBTT_POINT_SIZE(em), kFirstChar,
                                 kCharCount, chars) != 0;
    Size& size = sizes_[i];
    float scale = stbtt_ScaleForMappingEmToPixels(&info, em);
    size.em = em;
    size.ascent = float(ascent) * scale;
    size.descent = float(descent) * scale;
    size.lineGap = float(lineGap) * scale;
    for (int c = 0; c < kCharCount; ++c) {
      const stbtt_packedchar& p = chars[c];
      Glyph& g = size.glyphs[c];
      // The packer's boxes are y down from the baseline and its rows top to bottom; the
      // texture is made bottom row first, so v runs up.
      g.min = {p.xoff, -p.yoff2};
      g.max = {p.xoff2, -p.yoff};
      g.uvMin = {float(p.x0) / float(width), 1.0f - float(p.y1) / float(height)};
      g.uvMax = {float(p.x1) / float(width), 1.0f - float(p.y0) / float(height)};
      g.advance = p.xadvance;
    }
  }
  stbtt_PackEnd(&pack);
  if (!packed) return false;

  float perUnit = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
  kerning_.assign(size_t(kCharCount) * kCharCount, 0.0f);
  for (int a = 0; a < kCharCount; ++a) {
    for (int b = 0; b < kCharCount; ++b) {
      int kern = stbtt_GetCodepointKernAdvance(&info, kFirstChar + a, kFirstChar + b);
      kerning_[size_t(a) * kCharCount + b] = float(kern) * perUnit;
    }
  }
  return true;
}

const Font::Size& Font::SizeFor(float em) const {
  for (const Size& size : sizes_) {
    if (size.em >= em) return size;
  }
  return sizes_.back();
}

std::unique_ptr<Texture> Font::MakeTexture() const {
  auto texture = std::make_unique<Texture>(width_, height_, 0x00ffffffu);
  for (int row = 0; row < height_; ++row) {
    const uint8_t* src = &alpha_[size_t(row) * width_];
    uint8_t* dst = texture->Texel(0, height_ - 1 - row);
    for (int x = 0; x < width_; ++x) dst[x * 4 + 3] = src[x];
  }
  texture->clampToEdge = true;
  return texture;
}

}  // namespace ink
