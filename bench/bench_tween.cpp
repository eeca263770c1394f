// Per-frame cost of the tween pass: 1,000 tweens running on their own nodes, advanced on the
// scaled clock as the scene does every frame (plus the empty unscaled pass).
#include <functional>

#include <benchmark/benchmark.h>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Long enough that nothing completes while the benchmark runs.
constexpr float kForever = 1e9f;

ink::SceneOptions Quiet() {
  ink::SceneOptions options;
  options.logToStderr = false;
  return options;
}

// kinds: 1 runs moves only, 4 cycles move, local-y move, rotation and scaling.
void StartTweens(ink::Scene& scene, int count, int kinds) {
  for (int i = 0; i < count; ++i) {
    ink::NodeRef node = scene.CreateNode("n");
    switch (i % kinds) {
      case 0:
        ink::Tweens::Of(scene).Move(node, {float(i), 1.0f, 2.0f}, kForever);
        break;
      case 1:
        ink::Tweens::Of(scene).MoveLocalY(node, 5.0f, kForever);
        break;
      case 2:
        ink::Tweens::Of(scene).Rotate(node, ink::Euler(0.0f, 170.0f, 0.0f), kForever);
        break;
      case 3:
        ink::Tweens::Of(scene).Scale(node, {2.0f, 2.0f, 2.0f}, kForever);
        break;
    }
  }
}

void BM_AdvanceRunningTweens(benchmark::State& state) {
  ink::Scene scene(Quiet());
  StartTweens(scene, int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    ink::Tweens::Of(scene).Advance(kFrame, false);
    ink::Tweens::Of(scene).Advance(kFrame, true);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AdvanceRunningTweens)
    ->ArgNames({"tweens", "kinds"})
    ->Args({1000, 1})
    ->Args({1000, 4})
    ->Unit(benchmark::kMicrosecond);

// Churn: each frame 10 short tweens end and their completions start 10 more.
void BM_AdvanceWithChurn(benchmark::State& state) {
  ink::Scene scene(Quiet());
  StartTweens(scene, 1000, 1);
  ink::NodeRef node = scene.CreateNode("churn");
  std::function<void()> restart = [&] {
    ink::TweenOptions options;
    options.onComplete = restart;
    ink::Tweens::Of(scene).Move(node, {1.0f, 0.0f, 0.0f}, 0.0f, options);
  };
  for (int i = 0; i < 10; ++i) restart();
  for (auto _ : state) ink::Tweens::Of(scene).Advance(kFrame, false);
}
BENCHMARK(BM_AdvanceWithChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
