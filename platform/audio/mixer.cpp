/*
 * Owns the one SDL_mixer device of the process and the sample data it plays. Open claims the
 * process-wide flag, then starts SDL audio, the device and the channels; each failure undoes the
 * steps before it, and the destructor undoes them all in reverse. AddChunk hands out the ids that
 * Play takes.
 */
#include "platform/audio/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ink {
namespace {

// Small enough that a shot is heard within a frame or two of its press.
constexpr int kDeviceBufferFrames = 512;
std::atomic<bool> g_open{false};

int MixVolume(float volume) {
  // Clamped because Mix_Volume takes a negative value as a query and sets nothing; 0.5 gives 64 of
  // 128.
  return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * float(MIX_MAX_VOLUME)));
}

}  // namespace

// Mix_QuickLoad_RAW does not copy, so the samples must live as long as the chunk; the destructor
// body frees the chunk before the samples go.
struct Mixer::Chunk {
  std::vector<int16_t> samples;
  Mix_Chunk* chunk = nullptr;
  ~Chunk() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

Result<std::unique_ptr<Mixer>> Mixer::Open(const std::string& driver, int channels) {
  if (g_open.exchange(true)) return Failure{"the audio device is already open in this process"};
  // Set over the environment for this opening only, so a later one may ask for another.
  if (driver.empty()) {
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  } else {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    g_open = false;
    return Failure{std::string("no audio: ") + SDL_GetError()};
  }
  // No format changes are allowed, so SDL converts for the device and raw chunks can stay 16-bit
  // stereo at kRate.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kDeviceBufferFrames, nullptr, 0) != 0) {
    // Copied before the clean-up, which could replace SDL's error text.
    std::string why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
    return Failure{"cannot open the audio device: " + why};
  }
  Mix_AllocateChannels(channels);
  return std::unique_ptr<Mixer>(new Mixer());
}

Mixer::~Mixer() {
  Mix_HaltChannel(-1);
  chunks_.clear();  // after the halt: the mixer thread no longer reads them
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

int Mixer::AddChunk(std::vector<int16_t> stereo) {
  auto chunk = std::make_unique<Chunk>();
  chunk->samples = std::move(stereo);
  chunk->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(chunk->samples.data()),
                                   Uint32(chunk->samples.size() * sizeof(int16_t)));
  chunks_.push_back(std::move(chunk));
  return int(chunks_.size()) - 1;
}

bool Mixer::Play(int channel, int id, float volume, bool loop) {
  if (id < 0 || size_t(id) >= chunks_.size() || !chunks_[size_t(id)]->chunk) {
    SDL_SetError("no such sound");
    return false;
  }
  // Set before the start, so the first samples already have the right level.
  Mix_Volume(channel, MixVolume(volume));
  return Mix_PlayChannel(channel, chunks_[size_t(id)]->chunk, loop ? -1 : 0) == channel;
}

void Mixer::SetVolume(int channel, float volume) {
  Mix_Volume(channel, MixVolume(volume));
}

void Mixer::Halt(int channel) {
  Mix_HaltChannel(channel);
}

void Mixer::Pause(int channel) {
  Mix_Pause(channel);
}

void Mixer::Resume(int channel) {
  Mix_Resume(channel);
}

bool Mixer::Playing(int channel) const {
  return Mix_Playing(channel) != 0;
}

std::string Mixer::LastError() const {
  return Mix_GetError();
}

}  // namespace ink
