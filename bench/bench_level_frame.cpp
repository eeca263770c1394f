// Level 8's frame rendered off-screen at the game's 540x960, ten seconds into play with the
// bot firing (armies down, paint on the floors, particles in the air), against the budget of
// a frame at 60 frames a second. Timed to the GPU's finish; the scene stands still meanwhile,
// so every iteration draws the same frame. Its arguments are the samples a pixel and whether
// shadows are drawn: the frame at full quality against the plain one shows what the two cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "app/autoplay.h"
#include "game/flow/level_manager.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/input/input.h"
#include "platform/platform_components.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"

namespace ink {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetSeconds = 1.0 / 60.0;
constexpr int kLevel08 = 7;
constexpr int kFramesIntoPlay = 600;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_Level08FrameOffscreen(benchmark::State& state) {
  Result<std::unique_ptr<OffscreenContext>> context = OffscreenContext::Create();
  if (!context) {
    state.SkipWithError(context.Error().c_str());
    return;
  }
  {
    Scene scene{SceneOptions{.logToStderr = false}};
    ComponentRegistry registry;
    RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    Content content(INK_SOURCE_CONTENT_DIR, registry, scene.log());
    RegisterPlatformAssets(content);
    scene.prefs().SetInt(LevelManager::kLevelKey, kLevel08);
    Screen::Of(scene).width = 540;
    Screen::Of(scene).height = 960;
    Input::Of(scene).SetSource(std::make_unique<Autoplay>(scene));
    auto loaded = content.LoadTemplate("scene");
    if (!loaded || !loaded.Value()->Instantiate(scene, {})) {
      state.SkipWithError("the shipped scene did not load");
      return;
    }
    for (int i = 0; i < kFramesIntoPlay; ++i) scene.Tick(kFrame);
    const GraphicsQuality quality{.samples = int(state.range(0)), .shadows = state.range(1) != 0};
    Result<Graphics*> graphics = Graphics::Attach(scene, RenderTarget::Offscreen, quality);
    if (!graphics) {
      state.SkipWithError(graphics.Error().c_str());
      return;
    }
    Graphics& g = *graphics.Value();
    for (int warmUp = 0; warmUp < 3; ++warmUp) {  // shaders compiled, textures uploaded
      g.Render();
      g.WaitForGpu();
    }
    std::vector<double> frames, cpu;
    for (auto _ : state) {
      auto started = std::chrono::steady_clock::now();
      const double cpuStarted = ProcessCpuSeconds();
      g.Render();
      g.WaitForGpu();
      frames.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      cpu.push_back(ProcessCpuSeconds() - cpuStarted);
    }
    const double median = Median(frames);
    state.counters["frame_ms"] = median * 1e3;
    // The rasteriser's threads' time as well as the caller's: steadier than the wall clock on
    // a busy machine, and what the frame costs in all.
    state.counters["frame_cpu_ms"] = Median(cpu) * 1e3;
    state.counters["budget_ratio"] = median / kBudgetSeconds;  // at most 1: 60 frames a second
    state.counters["drawCalls"] = g.Stats().drawCalls;
    state.counters["triangles"] = double(g.Stats().triangles);
  }
}
BENCHMARK(BM_Level08FrameOffscreen)
    ->ArgNames({"samples", "shadows"})
    ->Args({4, 1})  // what the game draws
    ->Args({1, 1})
    ->Args({4, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace ink
