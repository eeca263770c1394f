// The game's random source: a seeded PCG32, so a headless run with the same seed plays the
// same game. Bounded draws are unbiased.
#pragma once

#include <cstdint>

namespace ink {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }

  void Seed(uint64_t seed);
  uint32_t NextU32();
  // A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // A uniform float in [0, 1).
  float Value();
  // A uniform float in [min, max].
  float Range(float min, float max);

  // The generator's whole state, for replays' state hash.
  uint64_t State() const { return state_; }
  uint64_t Increment() const { return inc_; }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace ink
