// A small level interface for the UI tests: a canvas with the level labels and bar, the start
// prompt, the detection text, the tutorial texts, both outcome panels (cards, titles, the
// reason of a loss) and a picker of five buttons, wired to a UiManager the way the scene
// wires it.
#pragma once

#include <string>
#include <vector>

#include "game/ui/ui_manager.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "platform/ui/rect_node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {

// Spawns a canvas from JSON and gives UI tests short ways to drive it and read it back. A test
// calls the UiManager through ui or taps a node, lets the scene tick, then reads activity, text
// and scale by path, while panel events gather in opened. Button B2 has its label on its own node
// and the other four on a child, so a caption has to be found in both places. The buttons are 300
// apart and 100 high, so a tap on the middle of one cannot land on another. The detection and
// extra texts start inactive; the outcome panels and the picker do not.
inline constexpr const char* kUiTemplate = R"({"name": "Canvas",
  "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1080, 1920]},
    {"type": "UiManager", "winPanel": "#win", "losePanel": "#lose", "inGamePanel": "#inGame",
     "StartText": "#start", "DetectedText": "#detected", "startPanel": "#tutorial",
     "DebugButtons": ["#b0", "#b1", "#b2", "#b3", "#b4"], "DebugLevelPlain": "#picker"}],
  "children": [
    {"name": "InGame", "id": "inGame", "components": [{"type": "InGamePanel",
       "levelText": "#level", "nextLevelText": "#next", "progressSlider": "#bar"}],
     "children": [
       {"name": "Level", "id": "level", "components": [{"type": "RectNode"}, {"type": "Label"}]},
       {"name": "Next", "id": "next", "components": [{"type": "RectNode"}, {"type": "Label"}]},
       {"name": "Bar", "id": "bar", "components": [{"type": "RectNode"}, {"type": "Image"}]}]},
    {"name": "Start", "id": "start", "components": [{"type": "RectNode"},
       {"type": "Label", "text": "TAP TO START"}]},
    {"name": "Detected", "id": "detected", "active": false, "components": [{"type": "RectNode"},
       {"type": "Label", "text": "DETECTED!"}]},
    {"name": "Tutorial", "id": "tutorial", "components": [{"type": "StartPanel",
       "mainText": "#main", "extraText": "#extra",
       "mainTextTutorials": ["DRAG TO AIM", "HOLD TO FIRE", "PAINT THE WALLS"],
       "extraTextTutorials": ["GO!", "KEEP GOING!"]}],
     "children": [
       {"name": "Main", "id": "main", "components": [{"type": "RectNode"}, {"type": "Label"}]},
       {"name": "Extra", "id": "extra", "active": false,
        "components": [{"type": "RectNode"}, {"type": "Label"}]}]},
    {"name": "Win", "id": "win", "components": [{"type": "RectNode", "sizeDelta": [800, 600]},
       {"type": "Image"}, {"type": "UiWinPanel", "lvltext": "#winTitle", "card": "#winCard",
                           "button": "#nextButton"}],
     "children": [{"name": "Card", "id": "winCard",
                   "components": [{"type": "RectNode"}, {"type": "Image", "color": [1, 1, 1, 0.9]}]},
                  {"name": "Title", "id": "winTitle",
                   "components": [{"type": "RectNode"}, {"type": "Label"}]},
                  {"name": "Next", "id": "nextButton", "components": [{"type": "RectNode"}]}]},
    {"name": "Lose", "id": "lose", "components": [{"type": "RectNode", "sizeDelta": [800, 600]},
       {"type": "Image"}, {"type": "UiLosePanel", "lvltext": "#loseTitle", "card": "#loseCard",
                           "reasonText": "#reason", "squadLostText": "BARE GROUND",
                           "spottedText": "SPOTTED", "enemyFinishedText": "ENEMY FIRST"}],
     "children": [{"name": "Card", "id": "loseCard",
                   "components": [{"type": "RectNode"}, {"type": "Image"}]},
                  {"name": "Title", "id": "loseTitle",
                   "components": [{"type": "RectNode"}, {"type": "Label"}]},
                  {"name": "Reason", "id": "reason",
                   "components": [{"type": "RectNode"}, {"type": "Label"}]}]},
    {"name": "Picker", "id": "picker", "components": [{"type": "RectNode",
       "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [
       {"name": "B0", "id": "b0", "components": [{"type": "RectNode", "anchoredPosition": [0, 600],
          "sizeDelta": [400, 100]}, {"type": "Image"}, {"type": "Button"}],
        "children": [{"name": "Caption", "components": [{"type": "RectNode"},
                      {"type": "Label", "raycastTarget": false}]}]},
       {"name": "B1", "id": "b1", "components": [{"type": "RectNode", "anchoredPosition": [0, 300],
          "sizeDelta": [400, 100]}, {"type": "Image"}, {"type": "Button"}],
        "children": [{"name": "Caption", "components": [{"type": "Label"}]}]},
       {"name": "B2", "id": "b2", "components": [{"type": "RectNode", "anchoredPosition": [0, 0],
          "sizeDelta": [400, 100]}, {"type": "Image"}, {"type": "Button"},
          {"type": "Label", "raycastTarget": false}]},
       {"name": "B3", "id": "b3", "components": [{"type": "RectNode",
          "anchoredPosition": [0, -300], "sizeDelta": [400, 100]}, {"type": "Image"},
          {"type": "Button"}], "children": [{"name": "Caption", "components": [{"type": "Label"}]}]},
       {"name": "B4", "id": "b4", "components": [{"type": "RectNode",
          "anchoredPosition": [0, -600], "sizeDelta": [400, 100]}, {"type": "Image"},
          {"type": "Button"}], "children": [{"name": "Caption", "components": [{"type": "Label"}]}]}
     ]}]})";

// Init and OnLevelLoad are left to the tests, which need different callbacks and levels. Each test
// runs on a fresh object, so a panel opened in one is not seen by the next.
class UiTest : public GameFixture {
 protected:
  UiTest() {
    root = SpawnText("ui", kUiTemplate);
    ui = Get<UiManager>(root);
    // Added after the canvas is spawned, so opened holds nothing from the spawn itself. The
    // listener is handed events of other names too and keeps only the panel ones.
    scene.events().AddListener([this](std::string_view name, std::span<const EventField> fields) {
      // The first field of a panel event must hold a string: std::get throws on any other type.
      if (name == "panel") opened.push_back(std::get<std::string>(fields[0].value));
    });
  }

  // Shown: the node is active in the hierarchy.
  bool Shown(std::string_view path) { return NodeAt(root, path).ActiveInHierarchy(); }
  // Works on hidden nodes as well, which is how the titles of closed panels are checked. The path
  // must lead to a node with a Label, since the result is used without a null check.
  const std::string& TextOf(std::string_view path) { return Get<Label>(root, path)->Text(); }
  // The x axis stands for the whole scale, which is enough while panels and buttons scale evenly.
  // It is the node's own scale, without that of its parents.
  float ScaleOf(std::string_view path) { return NodeAt(root, path).LocalScale().x; }
  // Down and up over the middle of a UI node, a frame each.
  void Tap(std::string_view path) {
    // The tap goes in as pointer input at a screen point and does not call the button, so a hidden
    // button starts nothing: the picker test taps B3 and B4 with three levels and hears only 0, 1
    // and 2.
    Vec2 at = Get<RectNode>(root, path)->ScreenRect().Center();
    Input::Of(scene).Push({PointerPhase::Down, at});
    scene.Tick(kFrame);
    Input::Of(scene).Push({PointerPhase::Up, at});
    // Handles the release before returning, so a test can check the effect of the click straight
    // after Tap.
    scene.Tick(kFrame);
  }
  // Game time stands still: only real time moves what the UI times.
  void Pause() { scene.time().SetTimeScale(0.0f); }

  // The canvas node. Paths start below it, as in "Win/Card", without the canvas's own name.
  NodeRef root;
  UiManager* ui = nullptr;
  // Grows through the whole test, so a test that loops over outcomes clears it before each one it
  // checks.
  std::vector<std::string> opened;  // the panels shown ("win", "lose", "detected"), in order
};

}  // namespace ink::test
