// What the ground painter costs: one paint ball's splash through a real floor (the impact
// ray, the grid's square of cells and the brush stamped into a 512 x 512 canvas) in each
// placement mode, and the squad's per-member safety check, one grid read.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/cannon/bullet.h"
#include "game/walls/ball_painter.h"
#include "platform/paint/floor_canvas.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace {

ink::SceneOptions Quiet() {
  ink::SceneOptions options;
  options.logToStderr = false;
  return options;
}

// Three 10 x 10 floors along +z, a painter 20 cells across, and a ball to splash from.
struct Level {
  explicit Level(ink::UseMethodType mode) : scene(Quiet()) {
    ink::NodeRef start = scene.CreateNode("Start");
    ink::NodeRef end = scene.CreateNode("End");
    scene.Get(start)->SetPosition({-5.0f, 0.0f, 0.0f});
    scene.Get(end)->SetPosition({5.0f, 0.0f, 0.0f});
    std::vector<ink::Ref<ink::FloorCanvas>> canvases;
    for (int i = 0; i < 3; ++i) {
      ink::NodeRef node = scene.CreateNode("Floor");
      scene.Get(node)->SetPosition({0.0f, 0.0f, 5.0f + 10.0f * float(i)});
      scene.AddComponent<ink::MeshRenderer>(
          node, [](ink::MeshRenderer& r) { r.mesh = ink::BuiltinMesh("plane"); });
      scene.AddComponent<ink::MeshCollider>(
          node, [](ink::MeshCollider& c) { c.mesh = ink::BuiltinMesh("plane"); });
      canvases.push_back(ink::Scene::RefTo(scene.AddComponent<ink::FloorCanvas>(node)));
      floors.push_back(node);
    }
    painter = &scene.AddComponent<ink::BallPainter>(
        scene.CreateNode("Painter"), [&](ink::BallPainter& p) {
          p.brushes = {"splat0", "splat1", "splat2", "splat3"};
          p.useMethodType = mode;
          p.UpgradeDecreaseCoef = 4.0f;
          p.dimension = 20;
          p.StartBound = start;
          p.EndBound = end;
        });
    ink::ColorInfo info;
    info.dissolveColor = {0.1f, 0.9f, 0.2f, 1.0f};
    painter->InitOnLevel(info, canvases);
    painter->ChangeRadius(1);
    ball = &scene.AddComponent<ink::Bullet>(scene.CreateNode("Ball"));
    ink::Physics::Of(scene).BodyCount();  // the floors' bodies built before timing
  }

  ink::Scene scene;
  std::vector<ink::NodeRef> floors;
  ink::BallPainter* painter = nullptr;
  ink::Bullet* ball = nullptr;
};

// range(0): the placement mode (RaycastHitInfo, WorldPoint, NearestSurfacePoint, DirectUV).
void BM_PaintSplash(benchmark::State& state) {
  Level level(static_cast<ink::UseMethodType>(state.range(0)));
  ink::LogCapture log(level.scene.log());
  const ink::Vec3 dir{0.0f, -40.0f, 20.0f};
  int i = 0;
  for (auto _ : state) {
    // Impacts walk over the middle floor, so cells and texels keep changing.
    float x = -4.0f + float(i % 9), z = 11.0f + float((i / 9) % 9) * 0.9f;
    ++i;
    level.ball->node().SetPosition({x, 0.2f, z - 0.1f});
    level.painter->Paint(level.ball->node().Position(), dir, level.floors[1]);
  }
  // Both stay 0 when every splash lands and paints.
  state.counters["failed"] = log.Count("Failed to paint.");
  state.counters["bare_cells_hit"] = level.painter->CheckPlayer({0.0f, 0.0f, 15.0f}) ? 0 : 1;
}
BENCHMARK(BM_PaintSplash)->ArgName("mode")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_CheckPlayer(benchmark::State& state) {
  Level level(ink::UseMethodType::RaycastHitInfo);
  level.painter->CheckMatrix({0.0f, 0.0f, 15.0f});
  const ink::Vec3 squad[] = {{0.0f, 0.0f, 15.0f},
                             {0.6f, 0.0f, 14.4f},
                             {-0.6f, 0.0f, 14.4f},
                             {1.2f, 0.0f, 13.8f},
                             {-1.2f, 0.0f, 13.8f}};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(level.painter->CheckPlayer(squad[i++ % 5]));
  }
}
BENCHMARK(BM_CheckPlayer);

}  // namespace
