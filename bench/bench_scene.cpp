// The scene's per-frame cost: one Tick over many live components, and reading a world
// position after an ancestor moved (the dirty-flag path every mover takes).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

SceneOptions QuietOptions() {
  SceneOptions options;
  options.logToStderr = false;
  return options;
}

class Counter : public Component {
  INK_COMPONENT(Counter)
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

void BM_TickLiveComponents(benchmark::State& state) {
  const int count = int(state.range(0));
  Scene scene(QuietOptions());
  std::vector<Counter*> counters;
  for (int i = 0; i < count; ++i) {
    counters.push_back(&scene.AddComponent<Counter>(scene.CreateNode("n")));
  }
  scene.Tick(1.0f / 60.0f);  // Start runs here, outside the measured frames
  for (auto _ : state) {
    scene.Tick(1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(counters.front()->updates);
  state.SetItemsProcessed(state.iterations() * count);
}
// With one component it is the frame's own cost: the phases, their clock reads, the walks.
BENCHMARK(BM_TickLiveComponents)->Arg(1)->Arg(10000);

// A chain of `depth` nodes; the root moves, then the leaf's world position is read.
void BM_WorldPositionAfterMovingTheRoot(benchmark::State& state) {
  const int depth = int(state.range(0));
  Scene scene(QuietOptions());
  NodeRef root = scene.CreateNode("root");
  NodeRef at = root;
  for (int i = 1; i < depth; ++i) {
    at = scene.CreateNode("link", at);
    scene.Get(at)->SetLocalPosition({0.0f, 0.0f, 1.0f});
    scene.Get(at)->SetLocalRotation(Euler(0.0f, 5.0f, 0.0f));
  }
  Node& rootNode = *scene.Get(root);
  const Node& leaf = *scene.Get(at);
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.01f;
    rootNode.SetLocalPosition({x, 0.0f, 0.0f});
    benchmark::DoNotOptimize(leaf.Position());
  }
}
BENCHMARK(BM_WorldPositionAfterMovingTheRoot)->Arg(2)->Arg(8)->Arg(32);

// A parent with `children` children; the parent moves, then every child's position is read.
void BM_ChildPositionsAfterMovingTheParent(benchmark::State& state) {
  const int children = int(state.range(0));
  Scene scene(QuietOptions());
  NodeRef parent = scene.CreateNode("parent");
  std::vector<const Node*> nodes;
  for (int i = 0; i < children; ++i) {
    NodeRef child = scene.CreateNode("child", parent);
    scene.Get(child)->SetLocalPosition({float(i), 0.0f, 0.0f});
    nodes.push_back(scene.Get(child));
  }
  Node& parentNode = *scene.Get(parent);
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.01f;
    parentNode.SetLocalPosition({x, 0.0f, 0.0f});
    for (const Node* node : nodes) benchmark::DoNotOptimize(node->Position());
  }
  state.SetItemsProcessed(state.iterations() * children);
}
BENCHMARK(BM_ChildPositionsAfterMovingTheParent)->Arg(100);

}  // namespace
}  // namespace ink
