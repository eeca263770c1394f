// Navigation costs: one crowd step of 100 agents walking a level-sized navmesh (the most a
// level asks of it is far less), and a bake of a level-sized floor with its cover walls.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/navigation.h"
#include "platform/render/mesh.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLevelLength = 200.0f;

void AddBox(ink::NavBakeInput& input, ink::Vec3 center, ink::Vec3 size) {
  static const ink::Mesh box = ink::MakeBoxMesh();
  auto base = uint32_t(input.vertices.size());
  for (const ink::MeshVertex& v : box.vertices)
    input.vertices.push_back(center + v.position * size);
  for (uint32_t i : box.indices) input.indices.push_back(base + i);
}

// A 20 x 200 m route with ten cover walls, left and right of its middle by turns.
ink::NavBakeInput LevelGeometry() {
  ink::NavBakeInput input;
  AddBox(input, {0.0f, -0.25f, 0.0f}, {20.0f, 0.5f, kLevelLength});
  for (int i = 0; i < 10; ++i) {
    float x = i % 2 == 0 ? -4.0f : 4.0f;
    AddBox(input, {x, 1.0f, -90.0f + 18.0f * float(i)}, {8.0f, 2.0f, 0.5f});
  }
  return input;
}

ink::SceneOptions Quiet() {
  ink::SceneOptions options;
  options.logToStderr = false;
  return options;
}

void BM_BakeLevel(benchmark::State& state) {
  ink::NavBakeInput input = LevelGeometry();
  for (auto _ : state) {
    auto tile = ink::BakeNavMesh(input);
    benchmark::DoNotOptimize(tile);
    if (!tile) state.SkipWithError(tile.Error().c_str());
  }
}
BENCHMARK(BM_BakeLevel)->Unit(benchmark::kMillisecond);

// Agents walk to one end of the route and back, so the crowd never settles.
void BM_CrowdStep(benchmark::State& state) {
  const int count = int(state.range(0));
  ink::Scene scene(Quiet());
  auto data = std::make_shared<ink::NavMeshData>();
  auto tile = ink::BakeNavMesh(LevelGeometry());
  if (!tile) {
    state.SkipWithError(tile.Error().c_str());
    return;
  }
  data->tile = tile.Value();
  scene.AddComponent<ink::NavSurface>(scene.CreateNode("Surface")).SetData(data);

  std::vector<ink::NavAgent*> agents;
  for (int i = 0; i < count; ++i) {
    ink::NodeRef node = scene.CreateNode("Agent");
    scene.Get(node)->SetPosition({-8.0f + float(i % 9) * 2.0f, 0.0f, -95.0f + float(i / 9) * 4.0f});
    agents.push_back(&scene.AddComponent<ink::NavAgent>(node));
  }
  auto endFor = [](int i, bool far) {
    return ink::Vec3{-8.0f + float(i % 9) * 2.0f, 0.0f, far ? 95.0f : -95.0f};
  };
  std::vector<bool> far(size_t(count), true);
  for (int i = 0; i < count; ++i) agents[size_t(i)]->SetDestination(endFor(i, true));
  for (int i = 0; i < 60; ++i) scene.Tick(kFrame);

  // A frame of this scene is the crowd's step and next to nothing else.
  long frame = 0;
  for (auto _ : state) {
    scene.Tick(kFrame);
    if (++frame % 60 != 0) continue;
    state.PauseTiming();
    for (int i = 0; i < count; ++i) {
      if (agents[size_t(i)]->RemainingDistance() < 2.0f) {
        far[size_t(i)] = !far[size_t(i)];
        agents[size_t(i)]->SetDestination(endFor(i, far[size_t(i)]));
      }
    }
    state.ResumeTiming();
  }
  ink::Navigation& navigation = ink::Navigation::Of(scene);
  state.counters["agents"] = navigation.CrowdCount();
}
BENCHMARK(BM_CrowdStep)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
