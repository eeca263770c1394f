#include "app/screenshot.h"

#include <cstring>
#include <vector>

#include "platform/render/graphics.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace ink {

Result<void> WriteScreenshot(const Graphics& graphics, const std::string& file) {
  const int width = graphics.FrameWidth(), height = graphics.FrameHeight();
  std::vector<uint8_t> pixels;
  graphics.ReadPixels(pixels);
  // GL reads rows from the bottom up; a PNG starts at the top.
  const size_t stride = size_t(width) * 4;
  std::vector<uint8_t> rows(pixels.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&rows[size_t(height - 1 - y) * stride], &pixels[size_t(y) * stride], stride);
  }
  // No row filter and a moderate compression: the game's flat colours pack smaller that way
  // than with stb's per-row filter search, in well under half the time.
  stbi_write_force_png_filter = 0;
  stbi_write_png_compression_level = 5;
  if (!stbi_write_png(file.c_str(), width, height, 4, rows.data(), int(stride))) {
    return Failure{"cannot write the screenshot " + file};
  }
  return {};
}

}  // namespace ink
