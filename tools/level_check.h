// The content checker, as a library the tests call directly: the main scene and the level
// templates checked against what the game needs of them.
#pragma once

#include <string>
#include <vector>

namespace ink::tools {

// Builds the main scene and then each named level (every level file when `levels` is empty)
// and returns one line per problem, each naming the file, the node and the field. Empty
// when the content is fit to play.
std::vector<std::string> Validate(const std::string& contentRoot,
                                  const std::vector<std::string>& levels);

}  // namespace ink::tools
