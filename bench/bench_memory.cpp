// Memory over a long game: the bot plays level after level from a first launch (the ordered
// levels, then the random ones again and again), and the resident set size is read as levels
// 10 and 200 load. Once the first levels have warmed every cache, nothing should grow with
// the levels played: growth is the ratio of the two, less one (the target is under 2%).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "app/autoplay.h"
#include "game/flow/level_manager.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/input/input.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kEarlyLevel = 10;
constexpr int kLateLevel = 200;
// Far more than 200 levels take; a bot that stops winning ends the run here.
constexpr long kMaxFrames = long(kLateLevel) * 60 * 60 * 3;

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

LevelManager* FindManager(Scene& scene) {
  for (NodeRef root : scene.Roots()) {
    if (Node* n = scene.Get(root)) {
      if (auto* m = n->GetComponentInChildren<LevelManager>()) return m;
    }
  }
  return nullptr;
}

void BM_ResidentMemoryOverLevels(benchmark::State& state) {
  for (auto _ : state) {
    Scene scene{SceneOptions{.logToStderr = false}};
    ComponentRegistry registry;
    RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    Content content(INK_SOURCE_CONTENT_DIR, registry, scene.log());
    RegisterPlatformAssets(content);
    Input::Of(scene).SetSource(
        std::make_unique<Autoplay>(scene, Autoplay::Options{.levels = kLateLevel}));
    auto loaded = content.LoadTemplate("scene");
    if (loaded) Instantiate(scene, *loaded.Value());
    LevelManager* manager = FindManager(scene);
    if (!manager) {
      state.SkipWithError("the shipped scene did not load");
      return;
    }
    double early = 0.0, late = 0.0;
    long frames = 0;
    for (; frames < kMaxFrames && manager->currentLevelCount < kLateLevel; ++frames) {
      scene.Tick(kFrame);
      if (early == 0.0 && manager->currentLevelCount >= kEarlyLevel) early = ResidentMegabytes();
    }
    late = ResidentMegabytes();
    if (manager->currentLevelCount < kLateLevel) {
      state.SkipWithError("the bot stopped winning before level 200");
      return;
    }
    state.counters["rss_level10_MB"] = early;
    state.counters["rss_level200_MB"] = late;
    state.counters["growth_pct"] = (late / early - 1.0) * 100.0;
    state.counters["frames"] = double(frames);
  }
}
BENCHMARK(BM_ResidentMemoryOverLevels)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ink
