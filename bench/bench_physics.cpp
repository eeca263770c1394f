// Cost of one fixed physics step in a busy level: 200 paint balls in flight (small spheres,
// continuous collision on) among 50 static wall boxes and 3 mesh floors, relaunched as they
// age the way the cannon's pool does. Also the floor raycast a splash makes.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"

namespace {

constexpr int kBalls = 200;
constexpr int kWalls = 50;
constexpr int kFloors = 3;
constexpr int kFlightSteps = 40;  // 0.8 s, about a ball's time in the air
constexpr int kBallLayer = 9;

ink::SceneOptions Quiet() {
  ink::SceneOptions options;
  options.logToStderr = false;
  return options;
}

struct Level {
  explicit Level(bool continuous) {
    auto plane = ink::BuiltinMesh("plane");
    for (int i = 0; i < kFloors; ++i) {
      ink::NodeRef floor = scene.CreateNode("Floor");
      scene.Get(floor)->SetLocalPosition({0.0f, 0.0f, 10.0f * float(i)});
      scene.AddComponent<ink::MeshCollider>(floor, [&](ink::MeshCollider& c) { c.mesh = plane; });
    }
    for (int i = 0; i < kWalls; ++i) {
      ink::NodeRef wall = scene.CreateNode("Wall");
      ink::Node& node = *scene.Get(wall);
      node.SetTag("Wall");
      node.SetLocalPosition({-4.0f + float(i % 5) * 2.0f, 0.75f, 2.0f + float(i / 5) * 2.8f});
      node.SetLocalScale({1.5f, 1.5f, 0.3f});
      scene.AddComponent<ink::BoxCollider>(wall);
    }
    for (int i = 0; i < kBalls; ++i) {
      ink::NodeRef ball = scene.CreateNode("Ball");
      scene.Get(ball)->SetLayer(kBallLayer);
      scene.AddComponent<ink::SphereCollider>(ball,
                                              [](ink::SphereCollider& c) { c.radius = 0.1f; });
      auto& rb = scene.AddComponent<ink::RigidBody>(ball, [&](ink::RigidBody& b) {
        b.mass = 0.2f;
        b.continuousCollision = continuous;
      });
      balls.push_back(&rb);
      // Spread over a flight's length, so launches and landings go on all the time.
      Launch(i, i % kFlightSteps);
    }
  }

  // From the cannon's line behind the squad, forward and up at 15..25 m/s.
  void Launch(int i, int age) {
    float spread = float(i % 17) / 16.0f - 0.5f;
    ink::Node& node = balls[size_t(i)]->node();
    node.SetPosition({spread * 8.0f, 2.5f + float(i % 3) * 0.2f, -3.0f});
    balls[size_t(i)]->SetVelocity({spread * 4.0f, 4.0f + float(i % 5), 15.0f + float(i % 11)});
    ages[size_t(i)] = age;
  }
  void Step() {
    for (int i = 0; i < kBalls; ++i) {
      if (++ages[size_t(i)] >= kFlightSteps) Launch(i, 0);
    }
    scene.Tick(ink::Time::kFixedDeltaTime);
  }

  ink::Scene scene{Quiet()};
  std::vector<ink::RigidBody*> balls;
  int ages[kBalls] = {};
};

// Args: continuous collision on the balls; balls pass through each other (their layer
// switched off against itself).
void BM_FixedStep(benchmark::State& state) {
  const bool continuous = state.range(0) != 0, ballsApart = state.range(1) != 0;
  Level level(continuous);
  if (ballsApart) ink::Physics::Of(level.scene).SetLayerCollision(kBallLayer, kBallLayer, false);
  for (int i = 0; i < kFlightSteps; ++i) level.Step();  // warm: contacts and pairs settled
  for (auto _ : state) level.Step();
  state.SetLabel(std::string(continuous ? "continuous" : "discrete") +
                 (ballsApart ? ", balls pass each other" : ", balls collide"));
}
BENCHMARK(BM_FixedStep)->Args({1, 0})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMicrosecond);

void BM_FloorRaycast(benchmark::State& state) {
  Level level(true);
  level.Step();
  auto& physics = ink::Physics::Of(level.scene);
  float x = 0.0f;
  for (auto _ : state) {
    x = std::fmod(x + 0.37f, 8.0f);
    auto hit = physics.Raycast({x - 4.0f, 3.0f, 0.0f}, {0.0f, -0.6f, 1.0f},
                               ink::Physics::kUnlimited, uint32_t(-513));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_FloorRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
