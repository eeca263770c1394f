// The layer order of the code (layers.txt at the repository's root) and the check that holds
// every #include to it: no folder includes one above it or a peer, and the game includes no
// library header that the engine keeps behind its modules.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/result.h"

namespace ink::tools {

struct LayerOrder {
  // Folder (relative to the root, '/'-separated) -> its line's rank, lowest first.
  std::map<std::string, int, std::less<>> rank;
  // Folder -> the starts of library header names it may not include.
  std::map<std::string, std::vector<std::string>, std::less<>> forbidden;

  // The deepest listed folder holding `path` (a root-relative file path), or empty.
  std::string FolderOf(std::string_view path) const;
};

// Reads the text of a layers file; `file` names it in messages ("layers.txt:12: ...").
Result<LayerOrder> ParseLayers(std::string_view text, std::string_view file);

// Every include under `root` that runs against `order`, one message a line, as
// "game/walls/wall.cpp:3: ...". Looks at C++ sources and headers in the top folders the
// order names; a source file in no listed folder is a problem too.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root, const LayerOrder& order);

}  // namespace ink::tools
