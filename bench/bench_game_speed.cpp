// The game's speed against its yardsticks, each a ratio from one run: the whole game headless
// against real time; a frame of the busiest level (level08) against one of the smallest
// (level01); and the busiest 60 frames of level08 against the same bodies and agents, rebuilt
// from a scene dump of that moment, stepped by bare Bullet and DetourCrowd (bench/bare).
// Set INK_BUSIEST_FRAME=N to measure the window from frame N of level08's play instead of the
// one this run finds busiest, so that two builds compare the same moment.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "app/autoplay.h"
#include "bench/bare/bare_world.h"
#include "game/flow/level_manager.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/scene_dump.h"
#include "platform/content/template.h"
#include "platform/input/input.h"
#include "platform/nav/nav_surface.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/platform_components.h"
#include "platform/render/mesh.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"

namespace ink {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWindow = 60;
constexpr int kSmallest = 0, kBusiest = 7;  // level01, level08
constexpr long kMaxFrames = 60L * 60 * 30;  // half an hour of game: a bot that never wins

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The shipped game as the headless runner builds it, the bot at the pointer.
struct Game {
  Scene scene{SceneOptions{.logToStderr = false}};
  ComponentRegistry registry;
  std::unique_ptr<Content> content;
  Autoplay* bot = nullptr;
  LevelManager* manager = nullptr;

  explicit Game(int level) {
    RegisterPlatformComponents(registry);
    RegisterGameComponents(registry);
    content = std::make_unique<Content>(INK_SOURCE_CONTENT_DIR, registry, scene.log());
    RegisterPlatformAssets(*content);
    scene.prefs().SetInt(LevelManager::kLevelKey, level);
    auto autoplay = std::make_unique<Autoplay>(scene);
    bot = autoplay.get();
    Input::Of(scene).SetSource(std::move(autoplay));
    auto loaded = content->LoadTemplate("scene");
    if (loaded) (void)loaded.Value()->Instantiate(scene, {});
    for (NodeRef root : scene.Roots()) {
      if (Node* n = scene.Get(root); n && !manager)
        manager = n->GetComponentInChildren<LevelManager>();
    }
  }
  // Runs to the bot's first tap of the level; false if it never comes.
  bool ToStart() {
    for (long i = 0; manager && i < kMaxFrames; ++i) {
      if (manager->isListening) return true;
      scene.Tick(kFrame);
    }
    return false;
  }
  // The CPU time of each frame from here to the level's outcome.
  std::vector<double> PlayToOutcome() {
    std::vector<double> frames;
    while (manager->isListening && long(frames.size()) < kMaxFrames) {
      double before = ThreadSeconds();
      scene.Tick(kFrame);
      frames.push_back(ThreadSeconds() - before);
    }
    return frames;
  }
  int AwakeBodies() {
    std::vector<RigidBody*> bodies;
    for (NodeRef root : scene.Roots()) {
      if (Node* n = scene.Get(root)) n->GetComponentsInChildren<RigidBody>(bodies);
    }
    return int(std::count_if(bodies.begin(), bodies.end(), [](RigidBody* rb) {
      return rb->IsLive() && !rb->isKinematic && !rb->IsSleeping();
    }));
  }
};

double Mean(const std::vector<double>& v) {
  return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// The whole game from a first launch until the bot has won every level.
void BM_WholeGameAgainstRealTime(benchmark::State& state) {
  double gameSeconds = 0.0, wallSeconds = 0.0;
  long frames = 0;
  for (auto _ : state) {
    auto game = std::make_unique<Game>(0);
    auto start = std::chrono::steady_clock::now();
    long n = 0;
    for (; n < kMaxFrames && !game->bot->Finished(); ++n) game->scene.Tick(kFrame);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    if (!game->bot->Finished()) state.SkipWithError("the bot did not win every level");
    gameSeconds += double(n) * kFrame;
    wallSeconds += wall;
    frames += n;
  }
  state.counters["x_real_time"] = gameSeconds / wallSeconds;
  state.counters["us_a_frame"] = wallSeconds * 1e6 / double(frames);
}
BENCHMARK(BM_WholeGameAgainstRealTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

// CPU time a frame while a level is in play, level08's against level01's.
void BM_BusiestLevelAgainstSmallest(benchmark::State& state) {
  std::vector<double> busiest, smallest;
  for (auto _ : state) {
    double total = 0.0;
    for (int level : {kSmallest, kBusiest}) {
      Game game(level);
      if (!game.ToStart()) {
        state.SkipWithError("the level never started");
        return;
      }
      std::vector<double> frames = game.PlayToOutcome();
      (level == kBusiest ? busiest : smallest).push_back(Mean(frames));
      total += std::accumulate(frames.begin(), frames.end(), 0.0);
    }
    state.SetIterationTime(total);
  }
  std::sort(busiest.begin(), busiest.end());
  std::sort(smallest.begin(), smallest.end());
  double b = busiest[busiest.size() / 2], s = smallest[smallest.size() / 2];
  state.counters["busiest_us"] = b * 1e6;
  state.counters["smallest_us"] = s * 1e6;
  state.counters["ratio"] = b / s;
}
BENCHMARK(BM_BusiestLevelAgainstSmallest)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The first frame of level08's busiest 60 in play: the largest CPU time over three plays,
// frame by frame their median.
long BusiestWindow() {
  if (const char* given = std::getenv("INK_BUSIEST_FRAME")) return std::atol(given);
  std::vector<std::vector<double>> plays;
  for (int i = 0; i < 3; ++i) {
    Game game(kBusiest);
    if (!game.ToStart()) return -1;
    plays.push_back(game.PlayToOutcome());
  }
  size_t length = plays[0].size();
  for (const auto& p : plays) length = std::min(length, p.size());
  if (length < size_t(kWindow)) return -1;
  std::vector<double> median(length);
  for (size_t f = 0; f < length; ++f) {
    double a = plays[0][f], b = plays[1][f], c = plays[2][f];
    median[f] = std::max(std::min(a, b), std::min(std::max(a, b), c));
  }
  long best = 0;
  double sum = std::accumulate(median.begin(), median.begin() + kWindow, 0.0), most = sum;
  for (size_t f = kWindow; f < length; ++f) {
    sum += median[f] - median[f - kWindow];
    if (sum > most) {
      most = sum;
      best = long(f) - kWindow + 1;
    }
  }
  return best;
}

bare::Settings BareSettings(Game& game) {
  bare::Settings settings;
  Physics& physics = Physics::Of(game.scene);
  Vec3 g = physics.Gravity();
  settings.gravity[0] = g.x;
  settings.gravity[1] = g.y;
  settings.gravity[2] = g.z;
  for (int a = 0; a < Physics::kLayerCount; ++a) {
    settings.layerRows[a] = 0;
    for (int b = 0; b < Physics::kLayerCount; ++b) {
      if (physics.LayersCollide(a, b)) settings.layerRows[a] |= 1u << b;
    }
  }
  settings.mesh = [](const std::string& name, bare::TriangleMesh& out) {
    auto mesh = BuiltinMesh(name);
    if (!mesh) return false;
    for (const MeshVertex& v : mesh->vertices) {
      out.positions.insert(out.positions.end(), {v.position.x, v.position.y, v.position.z});
    }
    for (uint32_t i : mesh->indices) out.indices.push_back(int(i));
    return true;
  };
  for (NodeRef root : game.scene.Roots()) {
    Node* n = game.scene.Get(root);
    NavSurface* surface = n ? n->GetComponentInChildren<NavSurface>() : nullptr;
    if (surface && surface->data) settings.navTile = surface->data->tile;
  }
  return settings;
}

void BM_Busiest60FramesAgainstBare(benchmark::State& state) {
  static const long window = BusiestWindow();
  if (window < 0) {
    state.SkipWithError("level08 never started or ended too soon");
    return;
  }
  std::vector<double> gameUs, bareUs;
  int awakeGame = 0, awakeBare = 0, bodies = 0;
  for (auto _ : state) {
    Game game(kBusiest);
    if (!game.ToStart()) {
      state.SkipWithError("level08 never started");
      return;
    }
    for (long i = 0; i < window; ++i) game.scene.Tick(kFrame);
    bare::Built bare =
        bare::World::FromDump(DumpScene(game.scene, &game.content->assets()), BareSettings(game));
    if (!bare.world) {
      state.SkipWithError(bare.error.c_str());
      return;
    }
    double start = ThreadSeconds();
    for (int i = 0; i < kWindow; ++i) game.scene.Tick(kFrame);
    double mid = ThreadSeconds();
    for (int i = 0; i < kWindow; ++i) bare.world->Frame(kFrame);
    double end = ThreadSeconds();
    gameUs.push_back((mid - start) * 1e6 / kWindow);
    bareUs.push_back((end - mid) * 1e6 / kWindow);
    state.SetIterationTime(end - start);
    awakeGame = game.AwakeBodies();
    bare::Counts counts = bare.world->Count();
    awakeBare = counts.awake;
    bodies = counts.bodies;
  }
  std::sort(gameUs.begin(), gameUs.end());
  std::sort(bareUs.begin(), bareUs.end());
  double g = gameUs[gameUs.size() / 2], b = bareUs[bareUs.size() / 2];
  state.counters["game_us"] = g;
  state.counters["bare_us"] = b;
  state.counters["ratio"] = g / b;
  state.counters["from_frame"] = double(window);
  state.counters["bodies"] = bodies;
  state.counters["awake_game"] = awakeGame;
  state.counters["awake_bare"] = awakeBare;
}
BENCHMARK(BM_Busiest60FramesAgainstBare)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink
