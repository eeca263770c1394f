// The game's version, as replays record it: a replay of another version is refused. Raise it
// with any change that makes the same input play differently.
#pragma once

#include <string_view>

namespace ink {

inline constexpr std::string_view kGameVersion = "inkcover 0.1";

}  // namespace ink
