#include "game/cannon/custom_input.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

constexpr std::string_view kInputTag = "input";

// The kept press as the dump shows it.
struct EventRecord {
  PointerEventData e;
  void Fields(FieldVisitor& v) {
    v("position", e.position);
    v("delta", e.delta);
    v("pressPosition", e.pressPosition);
    v("pressTarget", e.pressTarget);
    v("currentTarget", e.currentTarget);
  }
};

// Degrees between two directions, 0..180; 0 when either is zero.
float UnsignedAngle(Vec2 a, Vec2 b) {
  float lengths = glm::length(a) * glm::length(b);
  if (!(lengths > 0.0f)) return 0.0f;
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

}  // namespace

void CustomInput::Fields(FieldVisitor& v) {
  v("snapX", snapX);
  v("snapY", snapY);
  if (!v.IsReading()) {
    v("canvas", canvas);
    v("input", input);
  }
  v("handle", handle);
  if (!v.IsReading()) {
    // None or one: no press has reached the pad yet, or the latest one.
    std::vector<EventRecord> kept;
    if (LastEventData) kept.push_back({*LastEventData});
    v("LastEventData", kept);
  }
  v("speed", speed);
  if (!v.IsReading()) v("lastInput", lastInput);
  v("handle2", handle2);
  if (!v.IsReading()) v("isListening", isListening);
  v("maxMagnitude", maxMagnitude, FieldRange{0, 1e6});
  v("canvasScaler", canvasScaler);
  if (!v.IsReading()) v("pressed", pressed_);
}

void CustomInput::Awake() {
  if (Canvas* found = CanvasOf(node())) {
    canvas = Scene::RefTo(*found);
  } else {
    scene().log().Error(kInputTag, std::string(TypeName()) + " \"" + node().Name() +
                                       "\": not inside a canvas; its markers will not move");
  }
  if (RectNode* h = scene().Get(handle)) {
    h->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    h->SetPivot({0.5f, 0.5f});
    h->SetAnchoredPosition({0.0f, 0.0f});
  }
  if (RectNode* h2 = scene().Get(handle2)) h2->SetAnchoredPosition({0.0f, 0.0f});
}

void CustomInput::OnPointerDown(const PointerEventData& e) {
  pressed_ = true;
  LastEventData = e;
  lastInput = e.position;
  DragStep(&e);
}

void CustomInput::OnDrag(const PointerEventData& e) {
  DragStep(&e);
}

// The markers stay where the drag left them; only the read-outs go back to rest.
void CustomInput::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  input = Vec2(0.0f);
}

void CustomInput::StartListening() {
  isListening = true;
  DragStep(LastEventData ? &*LastEventData : nullptr);
}

void CustomInput::Reset() {
  isListening = false;
  if (RectNode* h = scene().Get(handle)) h->SetAnchoredPosition({0.0f, 0.0f});
  if (RectNode* h2 = scene().Get(handle2)) h2->SetAnchoredPosition({0.0f, 0.0f});
  lastInput = Vec2(0.0f);
}

// Each movement loses one pixel before the gain, with no floor at zero, so a movement shorter
// than a pixel steps the markers slightly backwards. That is deliberate; don't clamp it.
void CustomInput::DragStep(const PointerEventData* e) {
  if (!e || !isListening) return;
  input = e->position - lastInput;
  lastInput = e->position;
  // A press, or a replay of one, comes with no movement. Left to the step below it would pull
  // the second marker back onto the first, and a touch must never move the aim.
  if (input == Vec2(0.0f)) return;
  const Vec2 step =
      NormalizedOrZero(input) * std::min(glm::length(input) - 1.0f, maxMagnitude) * speed;

  RectNode* first = scene().Get(handle);
  const CanvasScaler* scaler = scene().Get(canvasScaler);
  if (!scene().Get(canvas) || !first || !scaler) return;
  const Vec2 h = scaler->referenceResolution * 0.5f;
  const Vec2 moved = glm::clamp(first->AnchoredPosition() + step, -h, h);
  first->SetAnchoredPosition(moved);
  // The second marker leads the first by one step, until a bound stops both.
  if (RectNode* second = scene().Get(handle2))
    second->SetAnchoredPosition(glm::clamp(moved + step, -h, h));
}

float CustomInput::Horizontal() const {
  return snapX ? SnapFloat(input.x, SnapAxis::Horizontal) : input.x;
}

float CustomInput::Vertical() const {
  return snapY ? SnapFloat(input.y, SnapAxis::Vertical) : input.y;
}

Vec2 CustomInput::Direction() const {
  return {Horizontal(), Vertical()};
}

// Snapping ignores movements within 22.5 degrees of the other axis.
float CustomInput::SnapFloat(float value, SnapAxis snapAxis) const {
  if (value == 0.0f) return 0.0f;
  const float angle = UnsignedAngle(input, {0.0f, 1.0f});
  const float sign = value > 0.0f ? 1.0f : -1.0f;
  switch (snapAxis) {
    case SnapAxis::Horizontal:
      return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
    case SnapAxis::Vertical:
      return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
    case SnapAxis::Both:
      break;
  }
  return value;
}

}  // namespace ink
