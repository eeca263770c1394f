#include "game/ui/outcome_panel.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/events.h"
#include "platform/tween/tweens.h"

namespace ink {

void OutcomePanel::Fields(FieldVisitor& v) {
  v("lvltext", lvltext);
  v("card", card);
  v("button", button);
}

std::span<const ComponentAction> OutcomePanel::Actions() const {
  static constexpr ComponentAction kActions[] = {
      {"ClosePanel",
       [](Component& self, int32_t) { static_cast<OutcomePanel&>(self).ClosePanel(); }},
      {"ClosePanelSmmooth",
       [](Component& self, int32_t) { static_cast<OutcomePanel&>(self).ClosePanelSmooth(); }},
  };
  return kActions;
}

void OutcomePanel::OpenPanel() {
  Tweens& tweens = Tweens::Of(scene());
  // The latest open or close decides: a close still running would hide the panel again.
  tweens.KillAll(NodeHandle());
  node().SetLocalScale(Vec3(0.0f));
  node().SetActive(true);
  // Real time, like the delay before it: a paused game still shows its outcome.
  tweens.Scale(NodeHandle(), Vec3(1.0f), kScaleTime, {.ease = Ease::OutCirc, .unscaled = true});
  StopRoutines();
  if (scene().Get(button)) StartRoutine(Pulse());
  scene().events().Emit("panel", {{"panel", std::string(PanelName())}});
}

void OutcomePanel::SetCardColor(Rgba color) {
  if (Image* image = scene().Get(card)) image->color = {color.r, color.g, color.b, image->color.a};
}

// On real time, like the panel's own scale: a paused game still shows a live button.
Routine OutcomePanel::Pulse() {
  const Time& time = scene().time();
  const double start = time.UnscaledTime();
  for (;;) {
    Node* b = scene().Get(button);
    if (!b) co_return;
    const auto phase = float(std::fmod(time.UnscaledTime() - start, double(kPulsePeriod)));
    const float wave =
        0.5f - 0.5f * std::cos(phase / kPulsePeriod * 2.0f * std::numbers::pi_v<float>);
    b->SetLocalScale(Vec3(1.0f + kPulseScale * wave));
    co_await NextFrame();
  }
}

void OutcomePanel::ClosePanel() {
  Tweens& tweens = Tweens::Of(scene());
  tweens.KillAll(NodeHandle());
  Scene& s = scene();
  NodeRef self = NodeHandle();
  tweens.Scale(self, Vec3(0.0f), kScaleTime,
               {.ease = Ease::OutCirc, .unscaled = true, .onComplete = [&s, self] {
                  if (Node* n = s.Get(self)) n->SetActive(false);
                }});
}

void OutcomePanel::ClosePanelSmooth() {
  ClosePanel();
}

void OutcomePanel::Hide() {
  Tweens::Of(scene()).KillAll(NodeHandle());
  node().SetActive(false);
}

void OutcomePanel::SetTitle(int32_t lvl, std::string_view suffix) {
  Label* title = scene().Get(lvltext);
  if (!title) return;
  // Widened, so the last level number still reads one more rather than overflowing.
  title->SetText("LEVEL " + std::to_string(int64_t(lvl) + 1) + std::string(suffix));
}

}  // namespace ink
