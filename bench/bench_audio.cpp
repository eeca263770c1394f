// What sound costs: the game thread's share of a frame in the busiest level with the bot
// firing (voices decided, events bound, music ducked), the mixer's own work for one frame of
// output with every voice of the cap playing, and what sound adds to the start.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/autoplay.h"
#include "game/flow/level_manager.h"
#include "game/game_components.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/input/input.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"

namespace ink {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerGameFrame = 44100 / 60;  // sample frames
constexpr int kFramesMeasured = 60;              // game frames of output an iteration

struct Game {
  Scene scene{SceneOptions{.logToStderr = false}};
  ComponentRegistry registry;
  std::unique_ptr<Content> content;

  Game(int level, bool sound) {
    RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    content = std::make_unique<Content>(INK_SOURCE_CONTENT_DIR, registry, scene.log());
    RegisterPlatformAssets(*content);
    scene.prefs().SetInt(LevelManager::kLevelKey, level);
    scene.prefs().SetInt("sound", sound ? 1 : 0);
    if (sound) (void)Audio::Of(scene).Open("dummy");
    Input::Of(scene).SetSource(std::make_unique<Autoplay>(scene));
    auto loaded = content->LoadTemplate("scene");
    if (loaded) (void)loaded.Value()->Instantiate(scene, {});
  }
};

// The busiest level (the longest ordered one, most balls in flight), once the bot has started
// it; with the sound preference off, Audio does nothing but read it, so the difference
// between the two is sound's share of the game thread.
void BM_FrameOfTheBusiestLevel(benchmark::State& state) {
  Game game(7, state.range(0) != 0);
  for (int i = 0; i < 200; ++i) game.scene.Tick(kFrame);
  long sounds = 0;
  game.scene.events().AddListener([&](std::string_view name, auto) { sounds += name == "sound"; });
  size_t most = 0;
  for (auto _ : state) {
    game.scene.Tick(kFrame);
    most = std::max(most, Audio::Of(game.scene).VoiceCount());
  }
  state.counters["sounds_a_frame"] = double(sounds) / double(state.iterations());
  state.counters["most_voices"] = double(most);
}
BENCHMARK(BM_FrameOfTheBusiestLevel)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

std::atomic<long> g_mixedBytes{0};
std::atomic<double> g_mixerCpuSeconds{0.0};
// Runs on the mixer's thread after each buffer: how much it has made, and its CPU time so far.
void SDLCALL CountMixed(void*, Uint8*, int len) {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  g_mixerCpuSeconds = double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9;
  g_mixedBytes += len;
}

// SDL_mixer mixing 1/60 s of output with the cap's twelve voices and the music all playing.
// The disk driver with no delay mixes as fast as it can into /dev/null; the mixer thread's own
// CPU time over a second of output, shared out per game frame, is its work for a frame
// whatever else the machine is doing. The argument is the voices playing; with none, what is
// left is the driver's own loop, which a phone's audio hardware does not have.
void BM_MixerWorkForOneFrame(benchmark::State& state) {
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
      Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 512, nullptr, 0) != 0) {
    state.SkipWithError("no disk audio");
    return;
  }
  Sound tone;
  tone.rate = 22050;
  for (int i = 0; i < 22050; ++i) tone.samples.push_back(int16_t((i * 37) % 20000 - 10000));
  std::vector<std::vector<int16_t>> buffers;
  std::vector<Mix_Chunk*> chunks;
  Mix_AllocateChannels(13);
  for (int i = 0; i < int(state.range(0)); ++i) {
    buffers.push_back(ResampleStereo(tone, 44100, 0.9f + 0.02f * float(i)));
    chunks.push_back(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buffers.back().data()),
                                       Uint32(buffers.back().size() * 2)));
    Mix_Volume(i, MIX_MAX_VOLUME / 2);
    Mix_PlayChannel(i, chunks.back(), -1);
  }
  Mix_SetPostMix(CountMixed, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (auto _ : state) {
    const long start = g_mixedBytes;
    const double cpu0 = g_mixerCpuSeconds;
    while (g_mixedBytes - start < kFramesPerGameFrame * 4 * kFramesMeasured)
      std::this_thread::yield();
    state.SetIterationTime((g_mixerCpuSeconds - cpu0) / kFramesMeasured);
  }
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  for (Mix_Chunk* c : chunks) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
BENCHMARK(BM_MixerWorkForOneFrame)
    ->Arg(13)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

// What sound adds to a start: opening the device, reading every sound file and making every
// pitch variant and the music at the mixer's rate.
void BM_SoundStartUp(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(SceneOptions{.logToStderr = false});
    ComponentRegistry registry;
    RegisterPlatformComponents(registry);
    Content content(INK_SOURCE_CONTENT_DIR, registry, scene->log());
    RegisterPlatformAssets(content);
    state.ResumeTiming();
    (void)Audio::Of(*scene).Open("dummy");
    auto bank = content.LoadTemplate("sounds/bank");
    if (bank) (void)bank.Value()->Instantiate(*scene, {});
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SoundStartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace ink
