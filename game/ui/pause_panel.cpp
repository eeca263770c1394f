/*
 * Pauses the scene behind a settings panel and lets the player flip stored preferences there. A
 * press on PauseButton, or a scene action, calls into PausePanel. The preferences themselves hold
 * the state: Toggle writes one, and ShowToggles rebuilds the labels from them.
 */
#include "game/ui/pause_panel.h"

#include <string>

#include "platform/scene/scene.h"
#include "platform/services/prefs.h"

namespace ink {

void PausePanel::Fields(FieldVisitor& v) {
  v("panel", panel);
  v("toggleLabels", toggleLabels);
  v("toggleCaptions", toggleCaptions);
}

std::span<const ComponentAction> PausePanel::Actions() const {
  static constexpr ComponentAction kActions[] = {
      {"Pause", [](Component& self, int32_t) { static_cast<PausePanel&>(self).Pause(); }},
      {"Resume", [](Component& self, int32_t) { static_cast<PausePanel&>(self).Resume(); }},
      {"Toggle",
       [](Component& self, int32_t which) { static_cast<PausePanel&>(self).Toggle(which); }},
  };
  return kActions;
}

void PausePanel::Pause() {
  // A call while already paused returns here, so one pause emits one event.
  if (scene().Paused()) return;
  scene().SetPaused(true);
  ShowToggles();
  if (Node* shown = scene().Get(panel)) shown->SetActive(true);
  scene().events().Emit("panel", {{"panel", std::string("pause")}});
}

void PausePanel::Resume() {
  if (Node* shown = scene().Get(panel)) shown->SetActive(false);
  scene().SetPaused(false);
}

void PausePanel::Toggle(int32_t which) {
  if (which < 0 || size_t(which) >= kToggleKeys.size()) return;
  const std::string_view key = kToggleKeys[size_t(which)];
  Prefs& prefs = scene().prefs();
  // An unset preference reads 1, so its first toggle writes 0; any non-zero value counts as on and
  // also flips to 0.
  prefs.SetInt(key, prefs.GetInt(key, 1) != 0 ? 0 : 1);
  ShowToggles();
}

void PausePanel::ShowToggles() {
  // Stops at the shorter list, so extra labels keep their text; a missing caption leaves just ":
  // ON" or ": OFF".
  for (size_t i = 0; i < kToggleKeys.size() && i < toggleLabels.size(); ++i) {
    Label* label = scene().Get(toggleLabels[i]);
    if (!label) continue;
    const std::string caption = i < toggleCaptions.size() ? toggleCaptions[i] : "";
    const bool on = scene().prefs().GetInt(kToggleKeys[i], 1) != 0;
    label->SetText(caption + (on ? ": ON" : ": OFF"));
  }
}

void PauseButton::Fields(FieldVisitor& v) {
  v("pausePanel", pausePanel);
}

void PauseButton::OnPointerDown(const PointerEventData&) {
  if (PausePanel* p = scene().Get(pausePanel)) p->Pause();
}

}  // namespace ink
