// The drag pad on a real canvas: presses routed by the UI, the relative drag step with its
// cap, gain and one-pixel loss, the bounds of the reference resolution, the snapped axes, and
// switching the pad on and off.
#include "game/cannon/custom_input.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "platform/services/log.h"
#include "platform/ui/graphic.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

// A full-screen clear touch area with the pad on it, and two markers drawn over it that let
// touches through. The markers start off-centre so that the pad's own placing shows.
std::string PadJson(float speed, float maxMagnitude, bool snapX = false, bool snapY = false) {
  return R"({"name": "Canvas", "components": [{"type": "Canvas"},
      {"type": "CanvasScaler", "id": "scaler", "referenceResolution": [1080, 1920]}],
    "children": [
      {"name": "Pad", "components": [
        {"type": "RectNode", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [1, 1, 1, 0]},
        {"type": "CustomInput", "handle": "#h1", "handle2": "#h2", "canvasScaler": "#scaler",
         "speed": )" +
         std::to_string(speed) + R"(, "maxMagnitude": )" + std::to_string(maxMagnitude) +
         R"(, "snapX": )" + (snapX ? "true" : "false") + R"(, "snapY": )" +
         (snapY ? "true" : "false") + R"(}]},
      {"name": "Handle", "components": [
        {"type": "RectNode", "id": "h1", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "pivot": [0, 1], "anchoredPosition": [7, 7], "sizeDelta": [40, 40]},
        {"type": "Image", "raycastTarget": false}]},
      {"name": "Handle2", "components": [
        {"type": "RectNode", "id": "h2", "anchorMin": [1, 1], "anchorMax": [1, 1],
         "anchoredPosition": [3, 3], "sizeDelta": [40, 40]},
        {"type": "Image", "raycastTarget": false}]}]})";
}

class CustomInputTest : public GameFixture {
 protected:
  CustomInput& MakePad(float speed = 2.0f, float maxMagnitude = 50.0f, bool snapX = false,
                       bool snapY = false) {
    // Templates are cached by name, so every pad gets a file of its own.
    root = SpawnText("pad" + std::to_string(++pads), PadJson(speed, maxMagnitude, snapX, snapY));
    return *Get<CustomInput>(root, "Pad");
  }
  RectNode& Handle() { return *Get<RectNode>(root, "Handle"); }
  RectNode& Handle2() { return *Get<RectNode>(root, "Handle2"); }

  static PointerEventData At(Vec2 position) {
    PointerEventData e;
    e.position = position;
    return e;
  }
  void Push(PointerPhase phase, Vec2 at) {
    Input::Of(scene).Push({phase, at});
    scene.Tick(kFrame);
  }

  NodeRef root;
  int pads = 0;
};

void ExpectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST_F(CustomInputTest, CreationFindsTheCanvasAndCentresTheMarkers) {
  CustomInput& pad = MakePad();
  EXPECT_EQ(scene.Get(pad.canvas), Get<Canvas>(root));
  EXPECT_FALSE(pad.isListening);
  EXPECT_FALSE(pad.LastEventData);
  EXPECT_EQ(Handle().AnchorMin(), Vec2(0.5f));
  EXPECT_EQ(Handle().AnchorMax(), Vec2(0.5f));
  EXPECT_EQ(Handle().Pivot(), Vec2(0.5f));
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(Handle2().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(Handle2().AnchorMin(), Vec2(1.0f));  // the scene's own choice
}

// Through the real Input and Ui: the press lands on the pad (the markers let it through) and
// the drags that follow push the markers; the press itself and the release move nothing.
TEST_F(CustomInputTest, PointerDragsRoutedByTheUiPushTheMarkers) {
  CustomInput& pad = MakePad(2.0f, 50.0f);
  pad.StartListening();
  Push(PointerPhase::Down, {270, 480});  // over both markers
  ASSERT_TRUE(pad.LastEventData);
  EXPECT_EQ(pad.LastEventData->position, Vec2(270, 480));
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(Handle2().AnchoredPosition(), Vec2(0.0f));

  Push(PointerPhase::Move, {281, 480});
  ExpectNear(Handle().AnchoredPosition(), {20, 0}, "handle");
  ExpectNear(Handle2().AnchoredPosition(), {40, 0}, "handle2");
  EXPECT_EQ(pad.Direction(), Vec2(11, 0));

  Push(PointerPhase::Move, {281, 380});  // 100 px down: capped at 50, times 2
  ExpectNear(Handle().AnchoredPosition(), {20, -100}, "handle");
  ExpectNear(Handle2().AnchoredPosition(), {20, -200}, "handle2");
  EXPECT_EQ(pad.lastInput, Vec2(281, 380));

  Push(PointerPhase::Up, {281, 380});
  EXPECT_EQ(pad.input, Vec2(0.0f));
  EXPECT_EQ(pad.Horizontal(), 0.0f);
  EXPECT_EQ(pad.Vertical(), 0.0f);
  EXPECT_EQ(pad.Direction(), Vec2(0.0f));
  EXPECT_EQ(pad.lastInput, Vec2(281, 380));
  ExpectNear(Handle().AnchoredPosition(), {20, -100}, "handle stays");
  ExpectNear(Handle2().AnchoredPosition(), {20, -200}, "handle2 stays");

  // A new press far from the last one is a new starting point, not a jump, and the second
  // marker keeps its lead on the first.
  Push(PointerPhase::Down, {100, 800});
  Push(PointerPhase::Up, {100, 800});
  ExpectNear(Handle().AnchoredPosition(), {20, -100}, "handle after a press");
  ExpectNear(Handle2().AnchoredPosition(), {20, -200}, "handle2 after a press");
}

struct DragCase {
  const char* name;
  float speed;
  float maxMagnitude;
  Vec2 move;  // pixels from the press
  Vec2 handle;
  Vec2 handle2;
};

TEST_F(CustomInputTest, OneDragStepIsTheMovementLessAPixelCappedThenScaled) {
  const DragCase cases[] = {
      {"11 px right", 2, 50, {11, 0}, {20, 0}, {40, 0}},
      {"200 px right, capped", 2, 50, {200, 0}, {100, 0}, {200, 0}},
      {"0.5 px right steps back", 2, 50, {0.5f, 0}, {-1, 0}, {-2, 0}},
      {"exactly a pixel", 2, 50, {0, -1}, {0, 0}, {0, 0}},
      {"3-4-5 diagonal", 2, 50, {-30, 40}, {-58.8f, 78.4f}, {-117.6f, 156.8f}},
      {"gain below 1", 0.5f, 10, {0, -100}, {0, -5}, {0, -10}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    CustomInput& pad = MakePad(c.speed, c.maxMagnitude);
    pad.StartListening();
    const Vec2 press{300, 500};
    pad.OnPointerDown(At(press));
    pad.OnDrag(At(press + c.move));
    ExpectNear(Handle().AnchoredPosition(), c.handle, "handle");
    ExpectNear(Handle2().AnchoredPosition(), c.handle2, "handle2");
    EXPECT_EQ(pad.input, c.move);
    EXPECT_EQ(pad.lastInput, press + c.move);
    scene.Destroy(root);
  }
}

TEST_F(CustomInputTest, MarkersStayWithinHalfTheReferenceResolution) {
  CustomInput& pad = MakePad(10.0f, 50.0f);  // 500 units a step
  pad.StartListening();
  Vec2 at{270, 480};
  pad.OnPointerDown(At(at));
  auto drag = [&](Vec2 move) {
    at += move;
    pad.OnDrag(At(at));
    for (Vec2 p : {Handle().AnchoredPosition(), Handle2().AnchoredPosition()}) {
      EXPECT_TRUE(p.x >= -540 && p.x <= 540 && p.y >= -960 && p.y <= 960) << p.x << ", " << p.y;
    }
  };
  for (int i = 0; i < 5; ++i) drag({300, 300});
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(540, 960));
  EXPECT_EQ(Handle2().AnchoredPosition(), Vec2(540, 960));
  drag({-100, 0});  // off the right bound again, the top one still holds both
  ExpectNear(Handle().AnchoredPosition(), {40, 960}, "handle");
  ExpectNear(Handle2().AnchoredPosition(), {-460, 960}, "handle2");
  for (int i = 0; i < 8; ++i) drag({-300, -300});
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(-540, -960));
  EXPECT_EQ(Handle2().AnchoredPosition(), Vec2(-540, -960));
}

struct SnapCase {
  const char* name;
  bool snapX, snapY;
  Vec2 move;
  float horizontal, vertical;
};

TEST_F(CustomInputTest, SnappedAxesIgnoreMovesCloseToTheOtherAxis) {
  const SnapCase cases[] = {
      {"near straight up, snapX", true, false, {1, 10}, 0, 10},
      {"45 degrees, both snapped", true, true, {10, 10}, 1, 1},
      {"45 degrees down left", true, true, {-10, -10}, -1, -1},
      {"near straight down, snapX", true, false, {10, -100}, 0, -100},
      {"near straight right, snapY", false, true, {10, 1}, 10, 0},
      {"near straight left, snapY", false, true, {-10, 1}, -10, 0},
      {"unsnapped", false, false, {3, -4}, 3, -4},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    CustomInput& pad = MakePad(1.0f, 50.0f, c.snapX, c.snapY);
    pad.StartListening();
    pad.OnPointerDown(At({300, 500}));
    pad.OnDrag(At(Vec2(300, 500) + c.move));
    EXPECT_EQ(pad.Horizontal(), c.horizontal);
    EXPECT_EQ(pad.Vertical(), c.vertical);
    EXPECT_EQ(pad.Direction(), Vec2(c.horizontal, c.vertical));
    EXPECT_EQ(pad.SnapFloat(c.move.x, SnapAxis::Both), c.move.x);
    EXPECT_EQ(pad.SnapFloat(0.0f, SnapAxis::Vertical), 0.0f);
    scene.Destroy(root);
  }
}

TEST_F(CustomInputTest, OffThePadRecordsPressesButMovesNothing) {
  CustomInput& pad = MakePad(2.0f, 50.0f);
  pad.StartListening();  // no press kept yet: nothing to replay
  EXPECT_TRUE(pad.isListening);
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(0.0f));
  pad.Reset();

  pad.OnPointerDown(At({300, 500}));
  pad.OnDrag(At({400, 500}));
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(Handle2().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(pad.input, Vec2(0.0f));
  EXPECT_EQ(pad.lastInput, Vec2(300, 500));  // the press counts; the drag does not

  // The replay runs from the press to itself, so it moves nothing; later drags start there.
  pad.StartListening();
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(0.0f));
  pad.OnDrag(At({311, 500}));
  ExpectNear(Handle().AnchoredPosition(), {20, 0}, "handle");

  pad.Reset();
  EXPECT_FALSE(pad.isListening);
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(Handle2().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(pad.lastInput, Vec2(0.0f));
  pad.OnDrag(At({400, 500}));
  EXPECT_EQ(Handle().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(Handle2().AnchoredPosition(), Vec2(0.0f));

  // Reset forgot the last position but not the press: switching on again replays the kept
  // press as a move from the origin to it.
  pad.StartListening();
  const Vec2 step = glm::normalize(Vec2(300, 500)) * 50.0f * 2.0f;
  ExpectNear(Handle().AnchoredPosition(), step, "handle");
  ExpectNear(Handle2().AnchoredPosition(), step * 2.0f, "handle2");
  EXPECT_EQ(pad.lastInput, Vec2(300, 500));
}

TEST_F(CustomInputTest, OutsideACanvasThePadSaysSoAndMovesNothing) {
  LogCapture capture(scene.log());
  NodeRef loose = SpawnText("loose_pad", R"({"name": "Pad", "components": [
      {"type": "CanvasScaler", "id": "scaler"},
      {"type": "CustomInput", "handle": "#h1", "handle2": "#h2", "canvasScaler": "#scaler",
       "speed": 2, "maxMagnitude": 50}],
    "children": [{"name": "Handle", "components": [{"type": "RectNode", "id": "h1"}]},
                 {"name": "Handle2", "components": [{"type": "RectNode", "id": "h2"}]}]})");
  CustomInput& pad = *Get<CustomInput>(loose);
  EXPECT_EQ(capture.Count(LogLevel::Error, "not inside a canvas"), 1);
  EXPECT_TRUE(pad.canvas.IsNull());
  pad.StartListening();
  pad.OnPointerDown(At({300, 500}));
  pad.OnDrag(At({400, 500}));
  EXPECT_EQ(Get<RectNode>(loose, "Handle")->AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(Get<RectNode>(loose, "Handle2")->AnchoredPosition(), Vec2(0.0f));
}

}  // namespace
}  // namespace ink::test
