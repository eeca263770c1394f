// A scratch copy of the shipped content folder, for tests that edit content beside it. A copy,
// not links: content that leads outside its folder through a link is refused.
#pragma once

#include <filesystem>
#include <string>

namespace ink::test {

inline std::string CopyShippedContent(const std::string& dir) {
  std::filesystem::copy(INK_SOURCE_CONTENT_DIR, dir, std::filesystem::copy_options::recursive);
  return dir;
}

}  // namespace ink::test
