// The plain colours the tests draw and paint with, so that every file means the same red.
#pragma once

#include "platform/scene/math.h"

namespace ink::test {

inline constexpr Rgba kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};
inline constexpr Rgba kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1}, kSky{0.2f, 0.4f, 0.6f, 1};

}  // namespace ink::test
