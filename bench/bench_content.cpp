// Loading and building a level-sized template: 501 nodes, a component on each, with "#id"
// references between them. Building one copy should stay well under 2 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/content/assets.h"
#include "platform/content/component_registry.h"
#include "platform/content/template.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

// Writes a level as JSON text, then times parsing it into a Template and, separately, building
// that Template into a Scene. Fixture owns the registry, the assets and the text that both
// benchmarks start from. The two component types exist only to give the parser numbers, a vector,
// an enum and node references to fill in, through the keys their Fields methods name.
enum class Side : int32_t { Left = 0, Right = 1 };

}  // namespace

// Entry n is the name of the value n, so the order must follow the enum's. The specialization has
// to sit in ink itself, hence the unnamed namespace closing and opening again around it.
template <>
struct EnumNames<Side> {
  static constexpr std::string_view names[] = {"Left", "Right"};
};

namespace {

// The keys in Fields must match those LevelText writes. wall points back at the parent whose
// points list names this node, so the references run both ways.
class BenchPoint : public Component {
  INK_COMPONENT(BenchPoint)
 public:
  int32_t order = 0;
  NodeRef wall;
  Side side = Side::Left;
  void Fields(FieldVisitor& v) override {
    v("order", order);
    v("wall", wall);
    v("side", side);
  }
};

class BenchWall : public Component {
  INK_COMPONENT(BenchWall)
 public:
  float height = 0.0f;
  Vec3 offset{0.0f};
  std::vector<Ref<BenchPoint>> points;
  void Fields(FieldVisitor& v) override {
    v("height", height, FieldRange{0, 100});
    v("offset", offset);
    v("points", points);
  }
};

// Ids are built from the indexes, such as w3 for a wall and w3_7 for its point 7, which keeps them
// unique across the level.
std::string LevelText(int walls, int pointsPerWall) {
  std::string text = R"({"name": "Level", "children": [)";
  for (int w = 0; w < walls; ++w) {
    std::string id = "w";
    id += std::to_string(w);
    // Filled side by side in one pass, because the wall's component lists its points by "#id"
    // before the children that carry those ids appear in the text.
    std::string points;
    std::string refs;
    for (int p = 0; p < pointsPerWall; ++p) {
      std::string pid = id + "_" + std::to_string(p);
      if (p) points += ',';
      points += R"({"name": "WayPoint", "id": ")";
      points += pid;
      points += R"(", "position": [)";
      points += std::to_string(p);
      points += R"(, 0, 1], "components": [{"type": "BenchPoint", "order": )";
      points += std::to_string(p);
      points += R"(, "wall": "#)";
      points += id;
      points += R"(", "side": "Right"}]})";
      if (p) refs += ',';
      refs += "\"#";
      refs += pid;
      refs += '"';
    }
    if (w) text += ',';
    text += R"({"name": "Wall", "id": ")";
    text += id;
    text += R"(", "tag": "Wall", "layer": 9, "position": [0, 0, )";
    text += std::to_string(w * 10);
    text += R"(], "rotation": [0, 90, 0], "components": [{"type": "BenchWall", "height": 3.5, )";
    text += R"("offset": [1, 2, 3], "points": [)";
    text += refs;
    text += R"(]}], "children": [)";
    text += points;
    text += "]}";
  }
  return text + "]}";
}

struct Fixture {
  ComponentRegistry registry;
  Assets assets;
  // 50 walls with 9 points each, plus the root: 50 * 10 + 1 = 501 nodes.
  std::string text = LevelText(50, 9);

  Fixture() {
    registry.Register<BenchWall>();
    registry.Register<BenchPoint>();
  }
  // A failed parse comes back as null, which BM_InstantiateLevel tests before building.
  std::shared_ptr<const Template> Parse() {
    auto parsed = Template::Parse("level", "level.json", text, registry, assets);
    return parsed ? parsed.Value() : nullptr;
  }
};

void BM_InstantiateLevel(benchmark::State& state) {
  Fixture f;
  std::shared_ptr<const Template> level = f.Parse();
  if (!level) {
    state.SkipWithError("the level did not parse");
    return;
  }
  SceneOptions options;
  options.logToStderr = false;
  Scene scene(options);
  for (auto _ : state) {
    NodeRef root = Instantiate(scene, *level);
    benchmark::DoNotOptimize(root);
    // Each copy is destroyed with the clock stopped, so only the building is measured.
    state.PauseTiming();
    scene.Destroy(root);
    state.ResumeTiming();
  }
  state.counters["nodes"] = double(level->NodeCount());
}
BENCHMARK(BM_InstantiateLevel)->Unit(benchmark::kMillisecond);

void BM_ParseLevel(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    std::shared_ptr<const Template> level = f.Parse();
    benchmark::DoNotOptimize(level);
  }
  // Reports throughput in bytes of JSON; the text was generated by the fixture before timing
  // began.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_ParseLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink
