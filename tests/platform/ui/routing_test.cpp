// Pointer routing through real Input and Ui modules: the topmost raycast target wins, the
// press target keeps the drags and the up, buttons click only when released over themselves,
// and inactive or non-target elements get nothing.
#include <gtest/gtest.h>

#include "platform/content/scene_dump.h"

#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "tests/platform/scene/probe.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

// At 540 x 960 with the 1080 x 1920 reference, canvas units are half pixels.
const Vec2 kCentre{270, 480};
const Vec2 kAside{100, 480};    // on the back panel, off the front one
const Vec2 kOutside{270, 900};  // on neither

class UiRouting : public UiFixture {
 protected:
  UiRouting() {
    canvas = MakeCanvas();
    back = MakeImage(canvas, {.size = {800, 400}}, "Back");    // pixels 70..470 x 380..580
    front = MakeImage(canvas, {.size = {200, 200}}, "Front");  // pixels 220..320 x 430..530
    Record(back, "back");
    Record(front, "front");
  }

  NodeRef canvas, back, front;
};

TEST_F(UiRouting, TopmostElementUnderThePointerGetsThePress) {
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "front.down front.up front.click");
  Tap(kAside);
  EXPECT_EQ(TakeJournal(), "back.down back.up back.click");
  Tap(kOutside);
  EXPECT_EQ(TakeJournal(), "");
}

TEST_F(UiRouting, ChildrenAreOnTopOfTheirParentAndLaterCanvasesOnTopOfEarlier) {
  NodeRef badge = MakeImage(back, {.size = {40, 40}}, "Badge");  // over Front, but a child of Back
  Record(badge, "badge");
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "front.down front.up front.click");  // Front comes later in the tree

  NodeRef popup = MakeCanvas({1080, 1920}, 0.0f, "Popup");
  N(popup).GetComponent<Canvas>()->sortingOrder = 1;
  Record(MakeImage(popup, {.size = {1000, 1000}}), "popup");
  N(canvas).GetComponent<Canvas>()->sortingOrder = 2;
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "front.down front.up front.click");  // sorted above the popup
  N(canvas).GetComponent<Canvas>()->sortingOrder = 0;
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "popup.down popup.up popup.click");
}

TEST_F(UiRouting, DragsAndTheUpGoToTheElementThatGotTheDown) {
  Push(PointerPhase::Down, kCentre);
  Tick();
  Push(PointerPhase::Move, kCentre + Vec2(5, 0));
  Push(PointerPhase::Move, kAside);  // over the back panel now
  Tick();
  Push(PointerPhase::Move, kOutside);
  Push(PointerPhase::Up, kOutside);
  Tick();
  EXPECT_EQ(TakeJournal(), "front.down front.drag front.drag front.drag front.up");

  Recorder& rec = *N(front).GetComponent<Recorder>();
  ASSERT_EQ(rec.drags.size(), 3u);
  EXPECT_EQ(rec.drags[0].delta, Vec2(5, 0));
  EXPECT_EQ(rec.drags[1].delta, kAside - (kCentre + Vec2(5, 0)));
  EXPECT_EQ(rec.drags[1].pressPosition, kCentre);
  EXPECT_EQ(rec.drags[1].pressTarget, front);
  EXPECT_EQ(rec.drags[1].currentTarget, back);
  EXPECT_TRUE(rec.drags[2].currentTarget.IsNull());
}

TEST_F(UiRouting, AMoveThatGoesNowhereIsNoDrag) {
  Push(PointerPhase::Down, kCentre);
  Push(PointerPhase::Move, kCentre);
  Push(PointerPhase::Up, kCentre);
  Tick();
  EXPECT_EQ(TakeJournal(), "front.down front.up front.click");  // a tap within one frame too
}

TEST_F(UiRouting, InactiveDisabledAndNonTargetElementsGetNothing) {
  N(front).SetActive(false);
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "back.down back.up back.click");

  N(front).SetActive(true);
  N(front).GetComponent<Image>()->raycastTarget = false;
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "back.down back.up back.click");

  N(front).GetComponent<Image>()->raycastTarget = true;
  N(front).GetComponent<Recorder>()->SetEnabled(false);
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "");  // Front is still hit; it blocks, and has no live handler
}

TEST_F(UiRouting, AnElementHiddenMidPressGetsNoMore) {
  Push(PointerPhase::Down, kCentre);
  Tick();
  N(front).SetActive(false);
  Push(PointerPhase::Move, kAside);
  Push(PointerPhase::Up, kAside);
  Tick();
  EXPECT_EQ(TakeJournal(), "front.down");
  scene.Destroy(front);
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "back.down back.up back.click");
}

TEST_F(UiRouting, HitsOnAnElementWithoutHandlersGoToTheNearestAncestorWithOne) {
  NodeRef icon = MakeImage(front, {.size = {50, 50}}, "Icon");
  Tap(kCentre);
  EXPECT_EQ(TakeJournal(), "front.down front.up front.click");
  (void)icon;
}

// A drag pad in the way the game builds one: a clear full-screen touch area whose drags push a
// marker on a camera canvas; the marker's scene position is where something aims.
class DragPad : public PointerHandler {
  INK_COMPONENT(DragPad)
 public:
  RectNode* marker = nullptr;
  void OnDrag(const PointerEventData& e) override {
    marker->SetAnchoredPosition(marker->AnchoredPosition() + e.delta);
  }
};

class UiDragPad : public UiFixture {};

TEST_F(UiDragPad, DragsMoveAMarkerWhoseScenePositionUpdateAlreadySees) {
  NodeRef eye = scene.CreateNode("Camera");
  Camera& camera = scene.AddComponent<Camera>(eye);
  NodeRef canvas = scene.CreateNode("Canvas");
  scene.AddComponent<Canvas>(canvas, [&](Canvas& c) {
    c.renderMode = RenderMode::ScreenSpaceCamera;
    c.worldCamera = Scene::RefTo(camera);
    c.planeDistance = 10;
  });
  NodeRef pad = MakeImage(canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "Pad");
  N(pad).GetComponent<Image>()->color.a = 0.0f;
  NodeRef marker = MakeImage(pad, {.size = {30, 30}}, "Marker");
  scene.AddComponent<DragPad>(pad, [&](DragPad& p) { p.marker = &R(marker); });
  std::vector<Vec3> seen;
  scene.AddComponent<test::Probe>(scene.CreateNode("Aim"), [&](test::Probe& p) {
    p.onUpdate = [&](test::Probe&) { seen.push_back(N(marker).Position()); };
  });
  Tick();
  EXPECT_NEAR(glm::distance(seen.back(), Vec3(0, 0, 10)), 0.0f, 1e-4f);  // on the axis

  Push(PointerPhase::Down, {100, 100});
  Tick();
  Push(PointerPhase::Move, {154, 100});  // 54 pixels right: the marker's pixel moves with it
  Tick();
  Vec3 onScreen = camera.WorldToScreenPoint(seen.back(), 540, 960);
  EXPECT_NEAR(onScreen.x, 270.0f + 54.0f, 1e-2f);
  EXPECT_NEAR(onScreen.y, 480.0f, 1e-2f);
  EXPECT_NEAR(onScreen.z, 10.0f, 1e-4f);
}

class UiButton : public UiFixture {
 protected:
  UiButton() {
    NodeRef canvas = MakeCanvas();
    node = MakeImage(canvas, {.size = {300, 100}}, "Play");  // pixels 195..345 x 455..505
    button = &scene.AddComponent<Button>(node);
    button->AddListener([this] { ++clicks; });
    // Its caption is a raycast target of its own; hits on it still press the button.
    NodeRef caption = MakeRect(node, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, "Caption");
    scene.AddComponent<Label>(caption, [](Label& l) { l.SetText("PLAY"); });
  }

  NodeRef node;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UiButton, ClicksOnlyWhenReleasedOverItself) {
  struct Case {
    const char* name;
    std::vector<PointerEvent> events;  // each in its own frame
    int clicks;
  };
  const Vec2 on{270, 480}, off{270, 700};
  const Case cases[] = {
      {"tap", {{PointerPhase::Down, on}, {PointerPhase::Up, on}}, 1},
      {"slide off",
       {{PointerPhase::Down, on}, {PointerPhase::Move, off}, {PointerPhase::Up, off}},
       0},
      {"slide off and back",
       {{PointerPhase::Down, on},
        {PointerPhase::Move, off},
        {PointerPhase::Move, on},
        {PointerPhase::Up, on}},
       1},
      {"pressed elsewhere",
       {{PointerPhase::Down, off}, {PointerPhase::Move, on}, {PointerPhase::Up, on}},
       0},
  };
  for (const Case& c : cases) {
    clicks = 0;
    for (const PointerEvent& e : c.events) {
      Input::Of(scene).Push(e);
      Tick();
    }
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
}

TEST_F(UiButton, AClickIsAGameEventNamingTheButton) {
  std::vector<std::string> said;
  scene.events().AddListener([&](std::string_view name, std::span<const EventField> fields) {
    if (name == "click") said.push_back(std::get<std::string>(fields[0].value));
  });
  Input::Of(scene).Push({PointerPhase::Down, {270, 480}});
  Tick();
  Input::Of(scene).Push({PointerPhase::Up, {270, 480}});
  Tick();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], NodePath(scene, node));
}

TEST_F(UiButton, DarkensWhileHeldAndNeverClicksWhenNotInteractable) {
  Push(PointerPhase::Down, {270, 480});
  Tick();
  EXPECT_TRUE(button->IsPressed());
  ASSERT_FALSE(Quads().empty());
  EXPECT_FLOAT_EQ(Quads()[0].color.r, button->pressedTint.r);  // its image, tinted
  Push(PointerPhase::Up, {270, 480});
  Tick();
  EXPECT_FLOAT_EQ(Quads()[0].color.r, 1.0f);
  EXPECT_EQ(clicks, 1);

  button->interactable = false;
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiButton, ListenersMayChangeTheListWhileAClickRuns) {
  button->AddListener([this] {
    button->RemoveAllListeners();
    button->AddListener([this] { clicks += 10; });
  });
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);  // the new listener counts from the next click
  Tap({270, 480});
  EXPECT_EQ(clicks, 11);
}

}  // namespace
}  // namespace ink::test
