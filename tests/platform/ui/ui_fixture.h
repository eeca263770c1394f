// A headless scene with a screen of a chosen size, and helpers that build canvases and rect
// nodes and press the pointer through the real Input and Ui modules.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_node.h"
#include "platform/ui/ui.h"
#include "tests/support/frame.h"

namespace ink::test {

struct RectLayout {
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 position{0.0f};
  Vec2 size{100.0f};
};

inline ::testing::AssertionResult RectNear(const UiRect& got, const UiRect& want,
                                           float tolerance = 1e-3f) {
  auto off = [&](float a, float b) { return std::abs(a - b) > tolerance; };
  if (off(got.x, want.x) || off(got.y, want.y) || off(got.width, want.width) ||
      off(got.height, want.height)) {
    return ::testing::AssertionFailure()
           << "got [" << got.x << ", " << got.y << ", " << got.width << ", " << got.height
           << "], want [" << want.x << ", " << want.y << ", " << want.width << ", " << want.height
           << "]";
  }
  return ::testing::AssertionSuccess();
}

// Writes every pointer call it gets into a shared journal as "<name>.<call>".
class Recorder : public PointerHandler {
  INK_COMPONENT(Recorder)
 public:
  std::string name;
  std::vector<std::string>* journal = nullptr;
  std::vector<PointerEventData> drags;

  void OnPointerDown(const PointerEventData&) override { Note("down"); }
  void OnDrag(const PointerEventData& e) override {
    Note("drag");
    drags.push_back(e);
  }
  void OnPointerUp(const PointerEventData&) override { Note("up"); }
  void OnPointerClick(const PointerEventData&) override { Note("click"); }

 private:
  void Note(const char* what) {
    if (journal) journal->push_back(name + "." + what);
  }
};

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() { SetScreen(540, 960); }

  void SetScreen(int width, int height) {
    Screen::Of(scene).width = width;
    Screen::Of(scene).height = height;
  }

  // A canvas node at the root; with a scaler unless referenceResolution is zero.
  NodeRef MakeCanvas(Vec2 referenceResolution = {1080.0f, 1920.0f}, float match = 0.0f,
                     std::string name = "Canvas") {
    NodeRef node = scene.CreateNode(std::move(name));
    scene.AddComponent<Canvas>(node);
    if (referenceResolution.x > 0.0f) {
      scene.AddComponent<CanvasScaler>(node, [&](CanvasScaler& s) {
        s.referenceResolution = referenceResolution;
        s.matchWidthOrHeight = match;
      });
    }
    return node;
  }

  RectNode& AddRect(NodeRef node, const RectLayout& shape) {
    return scene.AddComponent<RectNode>(node, [&](RectNode& r) {
      r.SetAnchors(shape.anchorMin, shape.anchorMax);
      r.SetPivot(shape.pivot);
      r.SetAnchoredPosition(shape.position);
      r.SetSizeDelta(shape.size);
    });
  }

  NodeRef MakeRect(NodeRef parent, const RectLayout& shape, std::string name = "Rect") {
    NodeRef node = scene.CreateNode(std::move(name), parent);
    AddRect(node, shape);
    return node;
  }

  // A rect node with an image on it.
  NodeRef MakeImage(NodeRef parent, const RectLayout& shape, std::string name = "Image") {
    NodeRef node = MakeRect(parent, shape, std::move(name));
    scene.AddComponent<Image>(node);
    return node;
  }

  Recorder& Record(NodeRef node, std::string name) {
    return scene.AddComponent<Recorder>(node, [&](Recorder& r) {
      r.name = std::move(name);
      r.journal = &journal;
    });
  }

  Node& N(NodeRef ref) { return *scene.Get(ref); }
  RectNode& R(NodeRef ref) { return *N(ref).GetComponent<RectNode>(); }

  void Push(PointerPhase phase, Vec2 at) { Input::Of(scene).Push({phase, at}); }
  // Down, then up at the same place, each in its own frame.
  void Tap(Vec2 at) {
    Push(PointerPhase::Down, at);
    Tick();
    Push(PointerPhase::Up, at);
    Tick();
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Tick(kFrame);
  }
  std::string TakeJournal() {
    std::string out;
    for (const std::string& line : journal) {
      if (!out.empty()) out += ' ';
      out += line;
    }
    journal.clear();
    return out;
  }
  const std::vector<OverlayQuad>& Quads() { return RenderWorld::Of(scene).overlay.Quads(); }

  // The journal is declared first so that it outlives the scene's own teardown calls.
  std::vector<std::string> journal;
  Scene scene{[] {
    SceneOptions options;
    options.logToStderr = false;
    return options;
  }()};
};

}  // namespace ink::test
