// The drag pad: a UI element whose drags push two on-screen markers around like a crosshair
// that stays where the finger left it. The cannon aims at one of them; the axes of the latest
// drag are offered too, optionally snapped to whole directions.
#pragma once

#include <optional>

#include "game/core/types.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_node.h"

namespace ink {

class CustomInput : public PointerHandler {
  INK_COMPONENT(CustomInput)
 public:
  bool snapX = false;  // Horizontal reads -1, 0 or 1
  bool snapY = false;  // Vertical reads -1, 0 or 1
  Ref<Canvas> canvas;  // the canvas the pad sits in, found on creation
  Vec2 input{0.0f};    // pointer movement of the latest drag, window pixels; 0 once released
  Ref<RectNode> handle;
  std::optional<PointerEventData> LastEventData;  // the latest press on the pad
  float speed = 1.0f;                             // marker units per pixel of drag
  Vec2 lastInput{0.0f};  // pointer position of the previous handled event, window pixels
  Ref<RectNode> handle2;
  bool isListening = false;
  float maxMagnitude = 50.0f;      // pixels; cap on one drag step before the gain
  Ref<CanvasScaler> canvasScaler;  // half its reference resolution bounds the markers

  void Fields(FieldVisitor& v) override;

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  // A press went down on the pad and is not released yet. A press on a control above it
  // (a button) is not the pad's, however long it is held.
  bool IsPressed() const { return pressed_; }

  // On at the first tap of a level; the kept press is replayed as a drag.
  void StartListening();
  // Off, with both markers back at their anchors.
  void Reset();

  float Horizontal() const;
  float Vertical() const;
  Vec2 Direction() const;
  // A value of `input` snapped to -1, 0 or 1 by the direction of `input` (Both: unchanged).
  float SnapFloat(float value, SnapAxis snapAxis) const;

 protected:
  void Awake() override;

 private:
  void DragStep(const PointerEventData* e);

  bool pressed_ = false;
};

}  // namespace ink
