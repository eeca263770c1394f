/*
 * Advances a 64-bit state that Seed fixes, and derives integer and float draws from it, one or
 * more steps each.
 */
#include "platform/services/random.h"

namespace ink {

// PCG32 (XSH RR), O'Neill's reference constants.
void Random::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed;
  NextU32();
}

uint32_t Random::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  auto rot = uint32_t(old >> 59u);
  // With rot 0 the mask makes the left shift 0, not an undefined 32.
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  auto bound = uint32_t(int64_t(maxExclusive) - int64_t(minInclusive));
  // Rejection sampling keeps every value equally likely.
  uint32_t threshold = (-bound) % bound;
  // For bound 10 the threshold is 6: draws 0 to 5 are retried, leaving 4294967290 values, a
  // multiple of 10.
  for (;;) {
    uint32_t r = NextU32();
    if (r >= threshold) return int(int64_t(minInclusive) + int64_t(r % bound));
  }
}

float Random::Value() {
  // 24 bits fit a float exactly, so the result stays below 1.
  return float(NextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
  return min + (max - min) * (float(NextU32() >> 8) * (1.0f / 16777215.0f));
}

}  // namespace ink
