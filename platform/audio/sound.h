// A sound asset: 16-bit mono PCM read from content/<name>.wav (kind "sound", so a field names
// it "asset:sounds/shot"), and the resampling that turns it into the mixer's stereo at a
// pitch. SDL_mixer cannot change pitch, so every variant is made once, when sounds load.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/services/result.h"

namespace ink {

struct Sound {
  static constexpr std::string_view kAssetKind = "sound";

  int rate = 0;  // samples a second
  std::vector<int16_t> samples;

  float Seconds() const { return rate > 0 ? float(samples.size()) / float(rate) : 0.0f; }
};

// Reads a RIFF WAVE file of 16-bit mono PCM at 8000..96000 Hz. Anything else, a truncated
// file included, fails with a message that starts with `path`.
Result<Sound> DecodeWav(std::string_view bytes, std::string_view path);

// The sound as interleaved stereo at `rate`, played `pitch` times as fast (shorter and
// higher above 1), by linear interpolation. A pitch that is not a positive number reads as 1.
std::vector<int16_t> ResampleStereo(const Sound& sound, int rate, float pitch);

}  // namespace ink
