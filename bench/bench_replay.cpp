// What replays cost a run: the state hash as a share of a headless frame of a level in play
// (the bot aiming and firing), and a full snapshot's cost and size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/autoplay.h"
#include "app/options.h"
#include "game/flow/level_manager.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/input/input.h"
#include "platform/platform_components.h"
#include "platform/replay/state_stream.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"

namespace ink {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The shipped game as the headless runner builds it, with the bot at the pointer, run on
// until the bot has started the level.
struct Game {
  Scene scene{SceneOptions{.logToStderr = false}};
  ComponentRegistry registry;
  std::unique_ptr<Content> content;
  bool ready = false;

  explicit Game(int level) {
    RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    content = std::make_unique<Content>(INK_SOURCE_CONTENT_DIR, registry, scene.log());
    RegisterPlatformAssets(*content);
    scene.prefs().SetInt(LevelManager::kLevelKey, level);
    Input::Of(scene).SetSource(std::make_unique<Autoplay>(scene));
    auto loaded = content->LoadTemplate("scene");
    if (!loaded || !loaded.Value()->Instantiate(scene, {})) return;
    LevelManager* manager = nullptr;
    for (NodeRef root : scene.Roots()) {
      if (Node* n = scene.Get(root); n && !manager) {
        manager = n->GetComponentInChildren<LevelManager>();
      }
    }
    if (!manager) return;
    while (!manager->isListening) scene.Tick(kFrame);
    ready = true;
  }
};

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Each iteration is one frame of the longest ordered level and one state hash after it,
// timed apart: hash_share is the hash's cost over the frame's, and at_default_interval that
// share over a recording's default interval (a hash every kDefaultHashEvery frames).
void BM_StateHashShareOfAFrame(benchmark::State& state) {
  Game game(7);
  if (!game.ready) {
    state.SkipWithError("the shipped scene did not load");
    return;
  }
  StateHasher hasher;
  double frameUs = 0.0, hashUs = 0.0;
  uint64_t sink = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    game.scene.Tick(kFrame);
    frameUs += Since(start);
    start = Clock::now();
    sink ^= hasher.Hash(game.scene, &game.content->assets());
    hashUs += Since(start);
  }
  benchmark::DoNotOptimize(sink);
  const auto n = double(state.iterations());
  state.counters["frame_us"] = frameUs / n;
  state.counters["hash_us"] = hashUs / n;
  state.counters["hash_share_%"] = 100.0 * hashUs / frameUs;
  state.counters["at_default_interval_%"] = 100.0 * hashUs / frameUs / double(kDefaultHashEvery);
}
BENCHMARK(BM_StateHashShareOfAFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// A full snapshot of the same level in play, as a recording writes one every K frames.
void BM_Snapshot(benchmark::State& state) {
  Game game(7);
  if (!game.ready) {
    state.SkipWithError("the shipped scene did not load");
    return;
  }
  for (int i = 0; i < 300; ++i) game.scene.Tick(kFrame);
  std::vector<uint8_t> stream;
  for (auto _ : state) {
    CaptureState(game.scene, &game.content->assets(), stream);
    benchmark::DoNotOptimize(stream.data());
  }
  state.counters["bytes"] = double(stream.size());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ink
