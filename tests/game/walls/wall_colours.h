// The squad colour the wall tests paint with, and its glow.
#pragma once

#include "platform/scene/math.h"

namespace ink::test {

inline constexpr Rgba kGreen{0.1f, 0.9f, 0.2f, 1.0f};
inline constexpr Rgba kGreenGlow{0.0f, 0.6f, 0.1f, 1.0f};

}  // namespace ink::test
