// What one paint ball's splash costs on the floor: a brush stamped into a 512 x 512 canvas
// with a footprint of 128 x 128 texels (straight and turned, painting and erasing), the
// placement by world point on the plane mesh, and the size of the rectangle the renderer
// then uploads. Also the per-frame cost of a screenful of particles.
#include <benchmark/benchmark.h>

#include "platform/paint/brush.h"
#include "platform/paint/brush_mask.h"
#include "platform/paint/floor_canvas.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace {

ink::SceneOptions Quiet() {
  ink::SceneOptions options;
  options.logToStderr = false;
  return options;
}

ink::FloorCanvas& MakeFloor(ink::Scene& scene) {
  ink::NodeRef node = scene.CreateNode("Floor");
  scene.AddComponent<ink::MeshRenderer>(
      node, [](ink::MeshRenderer& r) { r.mesh = ink::BuiltinMesh("plane"); });
  return scene.AddComponent<ink::FloorCanvas>(node,
                                              [](ink::FloorCanvas& c) { c.resolution = 512; });
}

// range(0): rotation angle in degrees; range(1): 1 to erase; range(2): which brush texture.
void BM_StampBrush(benchmark::State& state) {
  ink::Scene scene(Quiet());
  ink::FloorCanvas& canvas = MakeFloor(scene);
  ink::Brush brush;
  brush.texture = ink::BrushTextureNames()[size_t(state.range(2))];
  brush.scale = 128.0f / 512.0f;
  brush.rotationAngle = float(state.range(0));
  const ink::Rgba colors[2] = {{0.9f, 0.2f, 0.4f, 1.0f}, {0.1f, 0.8f, 0.3f, 1.0f}};
  ink::PixelRect dirty;
  int i = 0;
  for (auto _ : state) {
    canvas.Image()->TakeDirty();
    // Two colours in turn, so every covered texel changes (erasing: paint, then erase).
    brush.color = colors[i & 1];
    canvas.erase = state.range(1) != 0 && (i & 1);
    ++i;
    benchmark::DoNotOptimize(canvas.PaintAtUv({0.5f, 0.5f}, brush));
    dirty = canvas.Image()->Dirty();
  }
  state.counters["dirty_w"] = dirty.width;
  state.counters["dirty_h"] = dirty.height;
  state.counters["upload_KiB"] = dirty.width * dirty.height * 4 / 1024.0;
}
BENCHMARK(BM_StampBrush)
    ->ArgNames({"angle", "erase", "brush"})
    ->Args({0, 0, 1})
    ->Args({45, 0, 1})
    ->Args({45, 1, 1})
    ->Args({45, 0, 0})
    ->Args({45, 0, 4})
    ->Unit(benchmark::kMicrosecond);

// Finding the texture coordinate of a world point on the 200-triangle plane, then stamping.
void BM_PaintAtWorldPoint(benchmark::State& state) {
  ink::Scene scene(Quiet());
  ink::FloorCanvas& canvas = MakeFloor(scene);
  ink::Brush brush;
  brush.texture = "splat0";
  brush.scale = 0.06875f;  // a squad of one's splash
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        canvas.PaintAtWorldPoint({(i++ & 1) ? 1.0f : -1.0f, 0.0f, 2.0f}, brush));
  }
}
BENCHMARK(BM_PaintAtWorldPoint)->Unit(benchmark::kMicrosecond);

// range(0) emitters of 200 live particles each, one 60 fps frame of simulation.
void BM_ParticleFrame(benchmark::State& state) {
  ink::Scene scene(Quiet());
  for (int i = 0; i < state.range(0); ++i) {
    ink::NodeRef node = scene.CreateNode("Effect");
    auto& e = scene.AddComponent<ink::ParticleEmitter>(node, [](ink::ParticleEmitter& e) {
      e.burstCount = 0;
      e.rate = 400.0f;
      e.loop = true;
      e.lifetime = 0.5f;
      e.maxParticles = 200;
    });
    e.Play();
  }
  for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60.0f);
  for (auto _ : state) scene.Tick(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0) * 200);
}
BENCHMARK(BM_ParticleFrame)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
