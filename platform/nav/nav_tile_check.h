// The check of a baked navmesh tile's bytes before Detour may use them. Detour adds a tile
// without checking what its counts and indices point at, so a damaged or forged tile would
// read and write out of bounds. Internal to the navigation module.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/services/result.h"

namespace ink {

// Checks what Detour relies on: the layout adds up to the data's size and every index stays
// inside its array. The message says what is wrong, without naming the file.
Result<void> CheckTile(const std::vector<uint8_t>& tile);

}  // namespace ink
