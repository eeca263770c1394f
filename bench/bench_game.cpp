// The whole game headless with the bot playing: the cost of one frame of a level in play while
// the bot aims and fires, and how long a minute of game time takes to simulate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/autoplay.h"
#include "game/flow/level_manager.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/input/input.h"
#include "platform/platform_components.h"
#include "platform/render/frame_cost.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"

namespace ink {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The shipped game as the headless runner builds it, with the bot at the pointer.
struct Game {
  Scene scene{SceneOptions{.logToStderr = false}};
  ComponentRegistry registry;
  std::unique_ptr<Content> content;

  explicit Game(int level) {
    RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    content = std::make_unique<Content>(INK_SOURCE_CONTENT_DIR, registry, scene.log());
    RegisterPlatformAssets(*content);
    scene.prefs().SetInt(LevelManager::kLevelKey, level);
    Input::Of(scene).SetSource(std::make_unique<Autoplay>(scene));
    auto loaded = content->LoadTemplate("scene");
    if (loaded) (void)loaded.Value()->Instantiate(scene, {});
  }
  LevelManager* Manager() {
    for (NodeRef root : scene.Roots()) {
      if (Node* n = scene.Get(root)) {
        if (auto* m = n->GetComponentInChildren<LevelManager>()) return m;
      }
    }
    return nullptr;
  }
};

// The longest ordered level (level08, number 8), measured from the moment the bot has started it.
void BM_FrameOfALevelInPlay(benchmark::State& state) {
  Game game(8);
  LevelManager* manager = game.Manager();
  if (!manager) {
    state.SkipWithError("the shipped scene did not load");
    return;
  }
  while (!manager->isListening) game.scene.Tick(kFrame);
  long frames = 0, running = 0;
  for (auto _ : state) {
    game.scene.Tick(kFrame);
    ++frames;
    running += manager->isListening ? 1 : 0;
  }
  state.counters["in_play"] = double(running) / double(frames);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_FrameOfALevelInPlay)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// The CPU's side of every frame of one level, from its load to the win that loads the next: the
// game's update and the count of the frame's draw calls as the renderer would batch them, at
// the phone's 540x960, without GL. Its mean and its worst frame, against a millisecond. Level
// index 8 (levels/level08) is the one the frame above takes as the longest; 27
// (levels/level25) the level the bot spends most frames on in its seeded run of the game.
void BM_CpuFrameOfALevel(benchmark::State& state) {
  const int level = int(state.range(0));
  double sum = 0.0, worst = 0.0, loadFrame = 0.0;
  long frames = 0;
  int64_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Game game(level);
    Screen::Of(game.scene).width = 540;
    Screen::Of(game.scene).height = 960;
    LevelManager* manager = game.Manager();
    if (!manager) {
      state.SkipWithError("the shipped scene did not load");
      return;
    }
    game.scene.Tick(kFrame);  // the level's load
    state.ResumeTiming();
    // Capped well past the level's length, should the bot ever lose it over and over.
    for (int i = 0; i < 20 * 60 * 60 && manager->currentLevelCount == level; ++i) {
      auto started = std::chrono::steady_clock::now();
      game.scene.Tick(kFrame);
      triangles += CountFrameCost(game.scene).triangles;
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (manager->currentLevelCount != level) {
        loadFrame = std::max(loadFrame, seconds);  // the next level's load, not this level's play
        break;
      }
      sum += seconds;
      worst = std::max(worst, seconds);
      ++frames;
    }
  }
  benchmark::DoNotOptimize(triangles);
  state.counters["frames"] = double(frames) / double(state.iterations());
  state.counters["mean_ms"] = frames ? sum / double(frames) * 1e3 : 0.0;
  state.counters["worst_ms"] = worst * 1e3;  // at most 1
  state.counters["next_load_ms"] = loadFrame * 1e3;
}
BENCHMARK(BM_CpuFrameOfALevel)->Arg(8)->Arg(27)->Iterations(3)->Unit(benchmark::kMillisecond);

// A minute of game time from a first launch, the bot playing level after level.
void BM_MinuteOfGameTime(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>(0);
    state.ResumeTiming();
    for (int i = 0; i < 60 * 60; ++i) game->scene.Tick(kFrame);
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MinuteOfGameTime)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ink
