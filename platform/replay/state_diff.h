// Compares two state streams (state_stream.h) and names the first value they differ in, as a
// scene dump would place it: "node /Scene/Level/Wall 2, component RigidBody, field velocity:
// recorded [0, 0, 3], replayed [0, 0, 3.25]". A recorded stream comes from a file, so it is
// read as untrusted: a malformed one is reported, never read past its end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ink {

// Empty when the two streams are the same.
std::optional<std::string> FirstStateDifference(std::span<const uint8_t> recorded,
                                                std::span<const uint8_t> replayed);

}  // namespace ink
