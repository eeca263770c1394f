// A UI written as content: every UI component type reads from a template file, builds, lays
// out and draws; the worked-out screen rectangle is dumped but never read.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/content/scene_dump.h"
#include "platform/input/input.h"
#include "platform/render/render_components.h"
#include "platform/render/render_world.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_components.h"
#include "tests/platform/content/content_fixture.h"

namespace ink::test {
namespace {

// Keeps a count that content can raise by name.
class Counter : public Component {
  INK_COMPONENT(Counter)
 public:
  int32_t total = 0;
  // The table is static because the returned span only points at it and must outlive the call.
  // Each entry casts the Component it is handed straight to Counter, so an action may only be run
  // on the component whose Actions() supplied it.
  std::span<const ComponentAction> Actions() const override {
    static constexpr ComponentAction kActions[] = {
        {"Add", [](Component& c, int32_t n) { static_cast<Counter&>(c).total += n; }},
        {"Clear", [](Component& c, int32_t) { static_cast<Counter&>(c).total = 0; }},
    };
    return kActions;
  }
};

class UiContent : public ContentFixture {
 protected:
  // The files written by the tests name components by type, so the types are registered here,
  // before a test body loads anything.
  UiContent() {
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
    registry.Register<Counter>();
  }
};

TEST_F(UiContent, ALayoutFileBuildsLaysOutAndDraws) {
  // Canvas units come out as half pixels here. The button hangs 300 units below the centre, which
  // puts its own centre at pixel (270, 480 - 150) = (270, 330).
  Write("ui.json", R"({
    "name": "Canvas",
    "components": [{"type": "Canvas", "sortingOrder": 2},
                   {"type": "CanvasScaler", "referenceResolution": [1080, 1920],
                    "matchWidthOrHeight": 0.5}],
    "children": [
      {"name": "Progress",
       "components": [{"type": "RectNode", "anchorMin": [0, 1], "anchorMax": [1, 1],
                       "pivot": [0.5, 1], "anchoredPosition": [0, -40], "sizeDelta": [-80, 40]},
                      {"type": "Image", "color": "#33cc66", "fillAmount": 0.25}]},
      {"name": "Next",
       "components": [{"type": "RectNode", "anchoredPosition": [0, -300],
                       "sizeDelta": [400, 120]},
                      {"type": "Image", "color": [0.2, 0.6, 1, 1]},
                      {"type": "Button", "interactable": true}],
       "children": [{"name": "Caption",
                     "components": [{"type": "RectNode", "anchorMin": [0, 0],
                                     "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                    {"type": "Label", "text": "NEXT", "fontSize": 64,
                                     "alignment": "MiddleCenter", "raycastTarget": false}]}]}]})");
  Asset<Template> ui = Load("ui");
  ASSERT_TRUE(ui);
  NodeRef root = Instantiate(scene, *ui);
  Button* next = At<Button>(root, "Next");
  ASSERT_TRUE(next);
  int clicks = 0;
  next->AddListener([&] { ++clicks; });

  scene.Tick(1.0f / 60.0f);
  const auto& quads = RenderWorld::Of(scene).overlay.Quads();
  ASSERT_EQ(quads.size(), 2u + 4u);                    // the bar, the button, four letters
  // The bar stretches across the canvas less 80 units: 1080 - 80 = 1000 units, or 500 pixels, and
  // fillAmount 0.25 leaves 125 of them.
  EXPECT_EQ(quads[0].max.x - quads[0].min.x, 125.0f);  // a quarter of 500 pixels
  EXPECT_EQ(At<Label>(root, "Next/Caption")->Alignment(), TextAlignment::MiddleCenter);

  // Down and up arrive within one frame, at the button's centre. The caption covers the same spot
  // but is no raycast target, so the button's image takes the hit.
  Input::Of(scene).Push({PointerPhase::Down, {270, 330}});
  Input::Of(scene).Push({PointerPhase::Up, {270, 330}});
  scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(clicks, 1);

  nlohmann::json dump = nlohmann::json::parse(DumpScene(scene, &content.assets()));
  const nlohmann::json& button = dump["roots"][0]["children"][1];
  ASSERT_EQ(button["name"], "Next");
  // 400 x 120 units are 200 x 60 pixels; around (270, 330) that puts the lower left corner at
  // (170, 300).
  EXPECT_EQ(button["components"][0]["fields"]["screenRect"],
            nlohmann::json::parse("[170, 300, 200, 60]"));
}

TEST_F(UiContent, AClickRunsTheActionsItsFileNamesInOrderAndReportsUnknownOnes) {
  Write("buttons.json", R"({
    "name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [
      {"name": "Score", "id": "score", "components": [{"type": "Counter"}]},
      {"name": "Add", "components": [
        {"type": "RectNode", "sizeDelta": [200, 100]}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "#score", "action": "Clear"},
                                       {"target": "#score", "action": "Add", "argument": 3},
                                       {"target": "#score", "action": "Jump"}]}]}]})");
  // The capture starts before loading and instantiating, so a message from either step is counted.
  LogCapture logged(scene.log());
  Asset<Template> ui = Load("buttons");
  ASSERT_TRUE(ui);
  NodeRef root = Instantiate(scene, *ui);
  // The unknown action does not stop the file from loading or building; it costs one error, logged
  // before any click.
  ASSERT_EQ(logged.Lines().size(), 1u);
  EXPECT_EQ(logged.Lines()[0].level, LogLevel::Error);
  // The index counts from zero, so onClick[2] is the third entry, and the known actions are listed
  // in the order of Counter's table.
  EXPECT_NE(logged.Lines()[0].text.find(
                "onClick[2]: Counter has no action \"Jump\" (it has: Add, Clear)"),
            std::string::npos)
      << logged.Lines()[0].text;

  Counter& score = *At<Counter>(root, "Score");
  // Starting from 10 tells the orders apart: Clear then Add gives 3, Add then Clear would give 0,
  // and a skipped Clear 13.
  score.total = 10;
  At<Button>(root, "Add")->Click();
  EXPECT_EQ(score.total, 3);  // cleared first, then raised
  At<Button>(root, "Add")->Click();
  // Still 3 rather than 6, because each click runs the whole list again, Clear included.
  EXPECT_EQ(score.total, 3);
}

// The canvas lays itself out while the copy is still waking, before its camera is live.
TEST_F(UiContent, ACameraCanvasBuiltWithItsCameraIsPlacedInFrontOfIt) {
  Write("view.json", R"({"name": "View", "children": [
    {"name": "Eye", "id": "eye", "position": [0, 5, -10], "components": [{"type": "Camera"}]},
    {"name": "Aim", "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera",
                                    "worldCamera": "#eye", "planeDistance": 10}],
     "children": [{"name": "Marker", "components": [{"type": "RectNode"}]}]}]})");
  LogCapture logged(scene.log());
  Asset<Template> view = Load("view");
  ASSERT_TRUE(view);
  NodeRef root = Instantiate(scene, *view);
  scene.Tick(1.0f / 60.0f);
  // The text after << is evaluated only when the check fails, so Lines()[0] is not read from an
  // empty list.
  EXPECT_TRUE(logged.Lines().empty()) << logged.Lines()[0].text;
  // The unrotated camera at (0, 5, -10) looks along +z, so a plane 10 away puts the centred marker
  // at (0, 5, 0). Laid out as an overlay, it would stand at window pixels instead.
  Vec3 marker = scene.Get(scene.Get(root)->Find("Aim/Marker"))->Position();
  EXPECT_NEAR(marker.x, 0.0f, 1e-4f);
  EXPECT_NEAR(marker.y, 5.0f, 1e-4f);
  EXPECT_NEAR(marker.z, 0.0f, 1e-4f);
}

TEST_F(UiContent, AScreenRectInAFileIsRefused) {
  // The file holds two separate faults, a field that is only dumped and a fill outside 0..1.
  // SetFillAmount clamps such a value, but a file giving it is refused.
  Write("bad.json", R"({"name": "B", "components": [
      {"type": "RectNode", "screenRect": [0, 0, 10, 10]},
      {"type": "Image", "fillAmount": 2}]})");
  auto loaded = content.LoadTemplate("bad");
  ASSERT_FALSE(loaded.Ok());
  EXPECT_NE(loaded.Error().find("unknown field \"screenRect\""), std::string::npos)
      << loaded.Error();
  // Both faults must appear in the one error, so reading has to carry on past the first.
  EXPECT_NE(loaded.Error().find("Image.fillAmount"), std::string::npos) << loaded.Error();
}

}  // namespace
}  // namespace ink::test
