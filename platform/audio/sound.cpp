/*
 * Turns the bytes of a WAV file into mono samples, and those samples into stereo at another rate
 * and pitch. Decoding is layered: FindChunks locates the format and sample data, Decode validates
 * them and copies the samples out, and DecodeWav puts the path in front of any message. Until that
 * copy the steps pass views into the caller's bytes, so those must stay alive during the call.
 * ResampleStereo does not rely on the decoder's checks and guards against empty samples and bad
 * rates itself.
 */
#include "platform/audio/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace ink {
namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 96000;

// Reads through unsigned char, since a signed char of 0x80 or more would spread its sign over the
// higher bytes. Bytes 44 AC 00 00 give 44100. The caller makes sure four bytes are there.
uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}
uint16_t Le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint16_t(u[0] | u[1] << 8);
}

struct Chunks {
  std::string_view fmt;
  std::string_view data;
  bool hasFmt = false;
  bool hasData = false;
};

// Walks the chunks after the 12-byte RIFF header; a chunk running past the end is refused.
Result<Chunks> FindChunks(std::string_view bytes) {
  Chunks found;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::string_view id = bytes.substr(at, 4);
    uint32_t size = Le32(bytes.data() + at + 4);
    at += 8;
    // Compared with the bytes left, not by adding to `at`: the loop condition keeps `at` within
    // the file here, so the subtraction cannot wrap.
    if (size > bytes.size() - at) return Failure{"chunk \"" + std::string(id) + "\" is truncated"};
    std::string_view body = bytes.substr(at, size);
    // A repeated chunk replaces the earlier one, and other ids are skipped.
    if (id == "fmt ") found.fmt = body, found.hasFmt = true;
    if (id == "data") found.data = body, found.hasData = true;
    at += size + (size & 1);  // chunks are padded to even sizes
  }
  if (!found.hasFmt) return Failure{"no \"fmt \" chunk"};
  if (!found.hasData) return Failure{"no \"data\" chunk"};
  return found;
}

Result<Sound> Decode(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return Failure{"not a RIFF WAVE file"};
  }
  Result<Chunks> chunks = FindChunks(bytes);
  if (!chunks) return Failure{chunks.Error()};
  std::string_view fmt = chunks.Value().fmt;
  // The last field read below, the bit depth, ends at byte 16.
  if (fmt.size() < 16) return Failure{"the \"fmt \" chunk is too short"};
  const uint16_t format = Le16(fmt.data());
  const uint16_t channels = Le16(fmt.data() + 2);
  const uint32_t rate = Le32(fmt.data() + 4);
  const uint16_t bits = Le16(fmt.data() + 14);
  if (format != 1 || channels != 1 || bits != 16) {
    return Failure{"expected 16-bit mono PCM, got format " + std::to_string(format) + ", " +
                   std::to_string(channels) + " channels of " + std::to_string(bits) + " bits"};
  }
  if (rate < kMinRate || rate > kMaxRate) {
    return Failure{"sample rate " + std::to_string(rate) + " Hz outside 8000..96000"};
  }
  std::string_view data = chunks.Value().data;
  if (data.size() < 2) return Failure{"no samples"};
  Sound sound;
  sound.rate = int(rate);
  // An odd last byte is dropped: 5 bytes give 2 samples.
  sound.samples.resize(data.size() / 2);
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    sound.samples[i] = int16_t(Le16(data.data() + 2 * i));
  }
  return sound;
}

}  // namespace

Result<Sound> DecodeWav(std::string_view bytes, std::string_view path) {
  Result<Sound> sound = Decode(bytes);
  if (!sound) return Failure{std::string(path) + ": " + sound.Error()};
  return sound;
}

std::vector<int16_t> ResampleStereo(const Sound& sound, int rate, float pitch) {
  // Negated so that NaN, which fails every comparison, is caught too.
  if (!(pitch > 0.0f) || !std::isfinite(pitch)) pitch = 1.0f;
  std::vector<int16_t> out;
  if (sound.samples.empty() || sound.rate <= 0 || rate <= 0) return out;
  // Source samples advanced per output sample, in 32.32 fixed point: the music is a million
  // samples, and this runs at every start.
  const double step = double(sound.rate) * double(pitch) / double(rate);
  const auto fixedStep = uint64_t(std::llround(step * 4294967296.0));
  const size_t last = sound.samples.size() - 1;
  // Stops at the last source sample: 5 samples at step 0.5 give 4 / 0.5 + 1 = 9 frames.
  const size_t frames = size_t(double(last) / step) + 1;
  out.resize(frames * 2);
  uint64_t at = 0;
  for (size_t i = 0; i < frames; ++i, at += fixedStep) {
    // The rounded step can drift from the exact one, so the index is clamped.
    const size_t k = std::min(size_t(at >> 32), last);
    const int64_t f = int64_t((at >> 16) & 0xffff);  // 16 bits of the fraction
    const int64_t a = sound.samples[k];
    const int64_t b = k < last ? sound.samples[k + 1] : a;
    // Adding 0x8000 rounds to nearest: halfway from 100 to 201 gives 151. The product can exceed
    // 32 bits, hence the int64_t operands.
    const auto v = int16_t(a + (((b - a) * f + 0x8000) >> 16));
    out[2 * i] = v;
    out[2 * i + 1] = v;
  }
  return out;
}

}  // namespace ink
