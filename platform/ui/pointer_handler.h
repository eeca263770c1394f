// What a UI element does with the pointer. The UI sends a down to the handlers of the topmost
// raycast target under the pointer (the nearest node at or above it that has live handlers);
// that node then gets every drag and the up, wherever the pointer goes, and a click when the
// up lands on it again. Game components derive from PointerHandler and override what they use.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

struct PointerEventData {
  Vec2 position{0.0f};       // window pixels, origin bottom left
  Vec2 delta{0.0f};          // since the previous event of this press
  Vec2 pressPosition{0.0f};  // where the press went down
  NodeRef pressTarget;       // the node whose handlers got the down
  NodeRef currentTarget;     // the node the pointer is over now (null over nothing)
};

class PointerHandler : public Component {
 public:
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  // After the up, when it came up over the node that got the down.
  virtual void OnPointerClick(const PointerEventData&) {}
};

}  // namespace ink
