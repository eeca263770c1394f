// One frame of the game's 60 a second: the step the tests advance a scene by.
#pragma once

namespace ink::test {

inline constexpr float kFrame = 1.0f / 60.0f;

}  // namespace ink::test
