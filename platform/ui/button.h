// A button: clicks when the pointer comes up over it after going down on it. It needs a
// raycast target on its node or below it (its image, its label) to be hit. What a click does
// is either configured in content (`onClick`: named actions of components) or added by code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/content/fields.h"
#include "platform/ui/pointer_handler.h"

namespace ink {

// One configured effect of a click: `action` of `target`, with `argument`.
struct ButtonCall {
  Ref<Component> target;
  std::string action;
  int32_t argument = 0;

  void Fields(FieldVisitor& v);
  // Runs the action; a missing target or action does nothing.
  void Run(Scene& scene) const;
  // Why the call cannot run, for the log; empty when it can.
  std::string Problem(Scene& scene) const;
};

class Button : public PointerHandler {
  INK_COMPONENT(Button)
 public:
  // A button that is not interactable is still hit (it blocks what is under it) but never
  // clicks.
  bool interactable = true;
  // Multiplies the colour of every graphic at and below the button while it is held down.
  Rgba pressedTint{0.8f, 0.8f, 0.8f, 1.0f};
  // Run on every click, in order, before the listeners added by code. A call whose target
  // lacks the action is reported when the button is built and skipped.
  std::vector<ButtonCall> onClick;

  void Fields(FieldVisitor& v) override;

  // Listeners run in the order they were added. One may add or remove listeners; the change
  // counts from the next click.
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  // Runs the configured calls and the listeners as a click would, when interactable.
  void Click();

  bool IsPressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData&) override { pressed_ = true; }
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  void OnPointerClick(const PointerEventData&) override { Click(); }

 protected:
  void Awake() override;
  void OnDisable() override { pressed_ = false; }
  void OnDestroy() override;

 private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

}  // namespace ink
