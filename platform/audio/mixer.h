// The audio device and its channels, over SDL_mixer; nothing of SDL leaves mixer.cpp. The
// device is one per process, so only one mixer can be open at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/result.h"

namespace ink {

class Mixer {
 public:
  // Every sound is made at this rate, in 16-bit stereo, so the mixer never converts.
  static constexpr int kRate = 44100;

  // Opens SDL's audio driver by name ("dummy", "disk"; empty for the system's own) with
  // `channels` channels. Fails, saying why, when there is no device or one is already open.
  static Result<std::unique_ptr<Mixer>> Open(const std::string& driver, int channels);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;
  ~Mixer();

  // Keeps interleaved stereo samples for playing; returns their id.
  int AddChunk(std::vector<int16_t> stereo);
  // Plays chunk `id` on `channel` at volume 0..1, once or looped, cutting what played there.
  bool Play(int channel, int id, float volume, bool loop);
  void SetVolume(int channel, float volume);
  void Halt(int channel);
  // -1: every channel.
  void Pause(int channel);
  void Resume(int channel);
  bool Playing(int channel) const;
  // Why the last Play failed.
  std::string LastError() const;

 private:
  Mixer() = default;
  struct Chunk;
  std::vector<std::unique_ptr<Chunk>> chunks_;
};

}  // namespace ink
