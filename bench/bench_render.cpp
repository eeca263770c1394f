// One frame of the renderer at the game's screen size, off-screen on whatever GL the machine
// has (Mesa's llvmpipe here): a level's worth of objects in a few materials and meshes, each
// with its own colour, plus a full overlay of UI quads. Timed to the GPU's finish.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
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

  explicit RenderBench(int objects) {
    context = OffscreenContext::Create(error);
    if (!context) return;
    scene = std::make_unique<Scene>(SceneOptions{.logToStderr = false});
    Screen::Of(*scene).width = 540;
    Screen::Of(*scene).height = 960;
    graphics = Graphics::Attach(*scene, RenderTarget::Offscreen, error);
    if (!graphics) return;
    BuildWorld(objects);
    BuildOverlay();
  }
  ~RenderBench() { scene.reset(); }  // before the context

  void BuildWorld(int objects) {
    NodeRef camera = scene->CreateNode("Camera");
    scene->Get(camera)->SetLocalPosition({0, 10, -8});
    scene->Get(camera)->SetLocalRotation(Euler(35, 0, 0));
    scene->AddComponent<Camera>(camera);
    NodeRef light = scene->CreateNode("Light");
    scene->Get(light)->SetLocalRotation(Euler(50, -30, 0));
    scene->AddComponent<Light>(light);
    for (const char* name : {"box", "sphere", "capsule", "cylinder"}) {
      meshes.push_back(BuiltinMesh(name));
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
  RenderBench bench(int(state.range(0)));
  if (!bench.graphics) {
    state.SkipWithError(("no renderer: " + bench.error).c_str());
    return;
  }
  bench.graphics->Render();  // uploads outside the measured frames
  bench.graphics->WaitForGpu();
  for (auto _ : state) {
    bench.graphics->Render();
    bench.graphics->WaitForGpu();
  }
  const GraphicsStats& stats = bench.graphics->Stats();
  state.counters["drawn"] = stats.objects;
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["overlayQuads"] = stats.overlayQuads;
}
BENCHMARK(BM_RenderFrame)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink
