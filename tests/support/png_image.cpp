/*
 * Decodes an image file with stb_image, compiled privately into this source file, and copies the
 * pixels into a PngImage that owns them.
 */
#include "tests/support/png_image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace ink::test {

PngImage PngImage::Load(const std::string& path) {
  PngImage image;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (!pixels) return image;
  image.rgba.assign(pixels, pixels + size_t(image.width) * size_t(image.height) * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace ink::test
