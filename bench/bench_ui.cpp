// Per-frame cost of the screen-space UI at 540 x 960: a full game UI of about forty elements
// (level labels and progress bar, prompts, two outcome panels, a debug picker of ten buttons,
// the drag pad and its markers) laid out twice, routed and written to the overlay each frame.
// The allocs/frame counter is every heap allocation in the frame: it should read 0.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_node.h"
#include "platform/ui/ui.h"

namespace {

std::atomic<size_t> gAllocations{0};

}  // namespace

// Counting replacements of the global allocation functions. GCC cannot see that the delete
// below pairs with the new above and says so; it does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace ink;

constexpr float kFrame = 1.0f / 60.0f;

SceneOptions Quiet() {
  SceneOptions options;
  options.logToStderr = false;
  return options;
}

// Moves its marker by each drag, as the game's drag pad does.
class Pad : public PointerHandler {
  INK_COMPONENT(Pad)
 public:
  RectNode* marker = nullptr;
  void OnDrag(const PointerEventData& e) override {
    marker->SetAnchoredPosition(marker->AnchoredPosition() + e.delta * 2.0f);
  }
};

struct GameUi {
  Scene scene{Quiet()};
  NodeRef canvas;
  NodeRef winPanel;
  int elements = 0;

  NodeRef Rect(NodeRef parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
               const char* name) {
    NodeRef node = scene.CreateNode(name, parent);
    scene.AddComponent<RectNode>(node, [&](RectNode& r) {
      r.SetAnchors(anchorMin, anchorMax);
      r.SetAnchoredPosition(position);
      r.SetSizeDelta(size);
    });
    ++elements;
    return node;
  }
  NodeRef Image(NodeRef parent, Vec2 position, Vec2 size, Rgba color, const char* name) {
    NodeRef node = Rect(parent, Vec2(0.5f), Vec2(0.5f), position, size, name);
    scene.AddComponent<ink::Image>(node, [&](ink::Image& i) { i.color = color; });
    return node;
  }
  NodeRef Text(NodeRef parent, Vec2 position, Vec2 size, const std::string& text, float fontSize) {
    NodeRef node = Rect(parent, Vec2(0.5f), Vec2(0.5f), position, size, "Text");
    scene.AddComponent<Label>(node, [&](Label& l) {
      l.SetText(text);
      l.SetFontSize(fontSize);
      l.SetAlignment(TextAlignment::MiddleCenter);
    });
    return node;
  }
  NodeRef Button(NodeRef parent, Vec2 position, const std::string& caption) {
    NodeRef node = Image(parent, position, {360, 120}, {0.2f, 0.6f, 1.0f, 1.0f}, "Button");
    scene.AddComponent<ink::Button>(node);
    Text(node, {0, 0}, {340, 100}, caption, 56);
    return node;
  }
  NodeRef Panel(const std::string& title) {
    NodeRef panel = Image(canvas, {0, 0}, {900, 1100}, {0, 0, 0, 0.7f}, "Panel");
    Text(panel, {0, 300}, {800, 200}, title, 80);
    Button(panel, {0, -200}, "NEXT");
    return panel;
  }

  GameUi() {
    Screen::Of(scene).width = 540;
    Screen::Of(scene).height = 960;
    canvas = scene.CreateNode("Canvas");
    scene.AddComponent<Canvas>(canvas);
    scene.AddComponent<CanvasScaler>(canvas);

    NodeRef pad = Rect(canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0}, "Pad");
    scene.AddComponent<ink::Image>(pad, [](ink::Image& i) { i.color.a = 0.0f; });
    NodeRef marker = Image(pad, {0, 0}, {80, 80}, {1, 1, 1, 0.8f}, "Marker");
    Image(marker, {0, 0}, {20, 20}, {1, 0, 0, 1}, "Dot");
    scene.AddComponent<Pad>(
        pad, [&](Pad& p) { p.marker = scene.Get(marker)->GetComponent<RectNode>(); });

    NodeRef game = Rect(canvas, {0, 1}, {1, 1}, {0, -150}, {0, 200}, "InGame");
    Text(game, {-380, 0}, {160, 120}, "1", 64);
    Text(game, {380, 0}, {160, 120}, "2", 64);
    Image(game, {0, 0}, {560, 40}, {0.1f, 0.1f, 0.1f, 1}, "BarBack");
    NodeRef fill = Image(game, {0, 0}, {560, 40}, {0.3f, 1, 0.4f, 1}, "BarFill");
    scene.Get(fill)->GetComponent<ink::Image>()->SetFillAmount(0.4f);
    Text(canvas, {0, -500}, {900, 160}, "TAP TO START", 72);
    Text(canvas, {0, 600}, {900, 300}, "DRAG TO AIM, HOLD TO FIRE", 56);
    Text(canvas, {0, 300}, {900, 200}, "PAINT THE WALLS", 56);
    winPanel = Panel("LEVEL 1 COMPLETE");
    NodeRef lose = Panel("LEVEL 1 FAIL");
    scene.Get(lose)->SetActive(false);
    NodeRef picker = Image(canvas, {0, 0}, {1000, 1600}, {0, 0, 0, 0.8f}, "Picker");
    for (int i = 0; i < 10; ++i) {
      Button(picker, {i % 2 ? 200.0f : -200.0f, 600.0f - float(i / 2) * 150.0f},
             "LEVEL " + std::to_string(i + 1));
    }
    for (int i = 0; i < 3; ++i) scene.Tick(kFrame);  // the atlas, quads and lists made once
  }
};

void Report(benchmark::State& state, const GameUi& ui, size_t allocationsBefore) {
  size_t allocations = gAllocations.load() - allocationsBefore;
  state.counters["elements"] = ui.elements;
  state.counters["quads"] =
      double(RenderWorld::Of(const_cast<Scene&>(ui.scene)).overlay.Quads().size());
  state.counters["allocs/frame"] =
      benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

// A frame of a steady screen: what every frame of play costs the UI.
void BM_UiFrame(benchmark::State& state) {
  GameUi ui;
  size_t before = gAllocations.load();
  for (auto _ : state) ui.scene.Tick(kFrame);
  Report(state, ui, before);
}
BENCHMARK(BM_UiFrame);

// Dragging across the pad: each frame routes a move that moves the markers.
void BM_UiFrameDragging(benchmark::State& state) {
  GameUi ui;
  Input& input = Input::Of(ui.scene);
  input.Push({PointerPhase::Down, {270, 300}});
  ui.scene.Tick(kFrame);
  float x = 0.0f;
  size_t before = gAllocations.load();
  for (auto _ : state) {
    x = x > 100.0f ? 0.0f : x + 1.0f;
    input.Push({PointerPhase::Move, {220 + x, 300}});
    ui.scene.Tick(kFrame);
  }
  Report(state, ui, before);
}
BENCHMARK(BM_UiFrameDragging);

// A panel scaling in: its labels are laid out again every frame.
void BM_UiFramePanelScaling(benchmark::State& state) {
  GameUi ui;
  Node& panel = *ui.scene.Get(ui.winPanel);
  float t = 0.0f;
  size_t before = gAllocations.load();
  for (auto _ : state) {
    t = t >= 1.0f ? 0.05f : t + 0.05f;
    panel.SetLocalScale(Vec3(t));
    ui.scene.Tick(kFrame);
  }
  Report(state, ui, before);
}
BENCHMARK(BM_UiFramePanelScaling);

// Just the layout of every canvas, without the rest of the frame.
void BM_UiLayout(benchmark::State& state) {
  GameUi ui;
  Ui& layout = Ui::Of(ui.scene);
  for (auto _ : state) layout.Layout();
  state.counters["elements"] = ui.elements;
}
BENCHMARK(BM_UiLayout);

}  // namespace
