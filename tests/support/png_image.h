// A PNG the game wrote (a screenshot, a golden reference), read back as 8-bit RGBA rows from
// the top row down, for tests that look at what was drawn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ink::test {

struct PngImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // empty when the file could not be read

  static PngImage Load(const std::string& path);
  // The pixel at column x of row y, rows counted from the top.
  const unsigned char* Pixel(int x, int y) const {
    return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
  }
};

}  // namespace ink::test
