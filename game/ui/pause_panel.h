// The pause button and the settings panel it opens: resume, restart and the player's four
// toggles (sound, music, vibration, sharing play statistics), kept as integer preferences
// "sound", "music", "haptics" and "analytics", 1 unless the player turned them off.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/ui/label.h"
#include "platform/ui/pointer_handler.h"

namespace ink {

class PausePanel : public Component {
  INK_COMPONENT(PausePanel)
 public:
  // The preferences the toggles write, in the order of their action's argument.
  static constexpr std::array<std::string_view, 4> kToggleKeys = {"sound", "music", "haptics",
                                                                  "analytics"};

  NodeRef panel;  // shown while paused
  // One label a toggle, in kToggleKeys' order; each reads "<caption>: ON" or ": OFF".
  std::vector<Ref<Label>> toggleLabels;
  std::vector<std::string> toggleCaptions;

  void Fields(FieldVisitor& v) override;
  // "Pause", "Resume" and "Toggle" (argument: which toggle).
  std::span<const ComponentAction> Actions() const override;

  // Holds the whole game and shows the panel.
  void Pause();
  void Resume();
  // Flips the preference and writes it at once, as every preference is written.
  void Toggle(int32_t which);

 private:
  void ShowToggles();
};

// The pause control. It acts on the press itself, so the press pauses before any of the game
// sees it: it neither starts the level nor fires.
class PauseButton : public PointerHandler {
  INK_COMPONENT(PauseButton)
 public:
  Ref<PausePanel> pausePanel;

  void Fields(FieldVisitor& v) override;
  void OnPointerDown(const PointerEventData& e) override;
};

}  // namespace ink
