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

void ButtonCall::Run(Scene& scene) const {
  Component* component = scene.Get(target);
  if (!component) return;
  if (const ComponentAction* found = component->FindAction(action)) {
    found->run(*component, argument);
  }
}

std::string ButtonCall::Problem(Scene& scene) const {
  const Component* component = scene.Get(target);
  if (!component) return "its target is missing";
  if (component->FindAction(action)) return {};
  std::string known;
  for (const ComponentAction& each : component->Actions()) {
    known += (known.empty() ? "" : ", ") + std::string(each.name);
  }
  return std::string(component->TypeName()) + " has no action \"" + action +
         "\" (it has: " + (known.empty() ? "none" : known) + ")";
}

void Button::Awake() {
  Ui::Of(scene()).AddPart(*this);
  for (size_t i = 0; i < onClick.size(); ++i) {
    std::string problem = onClick[i].Problem(scene());
    if (problem.empty()) continue;
    scene().log().Error("ui", "button " + NodePath(scene(), NodeHandle()) + ": onClick[" +
                                  std::to_string(i) + "]: " + problem);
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
  for (const ButtonCall& call : calls) call.Run(scene());
  std::vector<std::function<void()>> listeners = listeners_;
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
}

}  // namespace ink
