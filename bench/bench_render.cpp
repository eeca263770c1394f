// One frame of the renderer at the game's screen size, off-screen on whatever GL the machine
// has (Mesa's llvmpipe here): a level's worth of objects in a few materials and meshes, each
// with its own colour, plus a full overlay of UI quads. Timed to the GPU's finish.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/render_world.h"
#include "platform/render/screen.h"
#include "platform/render/texture.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

// Every C++ allocation of the process, counted, so a frame can show it makes none.
std::atomic<long> gAllocations{0};

// Out of line: inlined, GCC takes the free() of memory from this new for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace ink {
namespace {

constexpr int kOverlayQuads = 300;

struct RenderBench {
  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<Scene> scene;
  Graphics* graphics = nullptr;
  std::vector<Asset<Mesh>> meshes;
  std::vector<Asset<Material>> materials;
  Texture glyphs{64, 64, 0xffffffffu};
  std::string error;

  RenderBench(int objects, bool boxesOnly) {
    Result<std::unique_ptr<OffscreenContext>> made = OffscreenContext::Create();
    if (!made) {
      error = made.Error();
      return;
    }
    context = std::move(made.Value());
    scene = std::make_unique<Scene>(SceneOptions{.logToStderr = false});
    Screen::Of(*scene).width = 540;
    Screen::Of(*scene).height = 960;
    Result<Graphics*> attached = Graphics::Attach(*scene, RenderTarget::Offscreen);
    if (!attached) {
      error = attached.Error();
      return;
    }
    graphics = attached.Value();
    BuildWorld(objects, boxesOnly);
    BuildOverlay();
  }
  ~RenderBench() { scene.reset(); }  // before the context

  void BuildWorld(int objects, bool boxesOnly) {
    NodeRef camera = scene->CreateNode("Camera");
    scene->Get(camera)->SetLocalPosition({0, 10, -8});
    scene->Get(camera)->SetLocalRotation(Euler(35, 0, 0));
    scene->AddComponent<Camera>(camera);
    NodeRef light = scene->CreateNode("Light");
    scene->Get(light)->SetLocalRotation(Euler(50, -30, 0));
    scene->AddComponent<Light>(light);
    for (const char* name : {"box", "sphere", "capsule", "cylinder"}) {
      if (!boxesOnly || name == std::string_view("box")) meshes.push_back(BuiltinMesh(name));
    }
    for (ShaderKind kind : {ShaderKind::Lit, ShaderKind::Fog, ShaderKind::Unlit}) {
      auto m = std::make_shared<Material>();
      m->shader = kind;
      materials.push_back(m);
    }
    // A route of objects ahead of the camera, 20 across, spreading out along z.
    for (int i = 0; i < objects; ++i) {
      NodeRef node = scene->CreateNode("Object");
      Node& n = *scene->Get(node);
      n.SetLocalPosition({float(i % 20) - 9.5f, 0.0f, float(i / 20) * 0.6f});
      n.SetLocalScale(Vec3(0.4f));
      auto& r = scene->AddComponent<MeshRenderer>(node, [&](MeshRenderer& mr) {
        mr.mesh = meshes[size_t(i) % meshes.size()];
        mr.materials = {materials[size_t(i / 7) % materials.size()]};
      });
      r.MaterialInstance(0).color = {float(i % 3) * 0.5f, float(i % 5) * 0.25f, 0.6f, 1.0f};
    }
  }

  void BuildOverlay() {
    Overlay& overlay = RenderWorld::Of(*scene).overlay;
    overlay.Clear();
    for (int i = 0; i < kOverlayQuads; ++i) {
      Vec2 min{float(i % 15) * 36.0f, float(i / 15) * 48.0f};
      overlay.Add({.min = min,
                   .max = min + Vec2(30.0f, 40.0f),
                   .color = {1, 1, 1, 0.8f},
                   .texture = i % 3 ? &glyphs : nullptr});
    }
  }
};

void BM_RenderFrame(benchmark::State& state) {
  RenderBench bench(int(state.range(0)), state.range(1) != 0);
  if (!bench.graphics) {
    state.SkipWithError(("no renderer: " + bench.error).c_str());
    return;
  }
  for (int warmUp = 0; warmUp < 3; ++warmUp) {  // uploads and list growth happen here
    bench.graphics->Render();
    bench.graphics->WaitForGpu();
  }
  long allocations = 0;
  for (auto _ : state) {
    long before = gAllocations.load(std::memory_order_relaxed);
    bench.graphics->Render();
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    bench.graphics->WaitForGpu();
  }
  state.counters["allocsPerFrame"] = double(allocations) / double(state.iterations());
  const GraphicsStats& stats = bench.graphics->Stats();
  state.counters["drawn"] = stats.objects;
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["overlayQuads"] = stats.overlayQuads;
  state.counters["triangles"] = double(stats.triangles);
}
// Arguments: objects, and 1 for boxes only (12 triangles each, against 48 to 768 for the round
// shapes by their size on screen: the software rasteriser's cost follows the triangles).
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"objects", "boxesOnly"})
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink
