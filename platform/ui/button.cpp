#include "platform/ui/button.h"

#include "platform/content/scene_dump.h"
#include "platform/services/events.h"
#include "platform/ui/ui.h"

namespace ink {

void Button::Fields(FieldVisitor& v) {
  v("interactable", interactable);
  v("pressedTint", pressedTint);
}

void Button::Awake() {
  Ui::Of(scene()).AddPart(*this);
}

void Button::OnDestroy() {
  Ui::Of(scene()).RemovePart(*this);
}

void Button::Click() {
  if (!interactable) return;
  // Said before the listeners run, since one of them may destroy the button: the trace and
  // the windowed test read clicks from here.
  scene().events().Emit("click", {{"button", NodePath(scene(), NodeHandle())}});
  // A copy, so a listener that changes the list (or destroys the button) cannot pull the
  // function it is running out from under itself.
  std::vector<std::function<void()>> listeners = listeners_;
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
}

}  // namespace ink
