#include "platform/ui/button.h"

#include "platform/content/scene_dump.h"
#include "platform/scene/scene.h"
#include "platform/services/events.h"
#include "platform/services/log.h"
#include "platform/ui/ui.h"

namespace ink {

void ButtonCall::Fields(FieldVisitor& v) {
  v("target", target);
  v("action", action);
  v("argument", argument);
}

void Button::Fields(FieldVisitor& v) {
  v("interactable", interactable);
  v("pressedTint", pressedTint);
  v("onClick", onClick);
}

void Button::Awake() {
  Ui::Of(scene()).AddPart(*this);
  for (size_t i = 0; i < onClick.size(); ++i) {
    const ButtonCall& call = onClick[i];
    const Component* target = scene().Get(call.target);
    if (target && target->FindAction(call.action)) continue;
    std::string known;
    if (target) {
      for (const ComponentAction& action : target->Actions()) {
        known += (known.empty() ? "" : ", ") + std::string(action.name);
      }
    }
    scene().log().Error(
        "ui", "button " + NodePath(scene(), NodeHandle()) + ": onClick[" + std::to_string(i) +
                  "]: " +
                  (target ? std::string(target->TypeName()) + " has no action \"" + call.action +
                                "\" (it has: " + (known.empty() ? "none" : known) + ")"
                          : std::string("its target is missing")));
  }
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
  std::vector<ButtonCall> calls = onClick;
  for (const ButtonCall& call : calls) {
    Component* target = scene().Get(call.target);
    if (!target) continue;
    if (const ComponentAction* action = target->FindAction(call.action)) {
      action->run(*target, call.argument);
    }
  }
  std::vector<std::function<void()>> listeners = listeners_;
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
}

}  // namespace ink
