// What the level-complete and level-failed panels share: a title label, a card in the level's
// colour, a button that pulses while the panel shows, and the panel's own node, which scales
// in when the panel opens and scales out before it hides. The buttons' calls are scene content.
#pragma once

#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"

namespace ink {

class OutcomePanel : public Component {
 public:
  static constexpr float kScaleTime = 0.3f;  // seconds, real time, open and close alike
  // The button's pulse: this much larger at its peak, once a period of real time.
  static constexpr float kPulseScale = 0.06f;
  static constexpr float kPulsePeriod = 1.1f;

  Ref<Label> lvltext;  // the panel's title
  Ref<Image> card;     // takes the level's colour
  NodeRef button;      // pulses while the panel shows

  void Fields(FieldVisitor& v) override;
  // For the controls on the panel: "ClosePanel" and "ClosePanelSmmooth".
  std::span<const ComponentAction> Actions() const override;

  // Activates the node at scale 0 and grows it to 1, and tells the game's event stream.
  void OpenPanel();
  // Shrinks the node to 0, then deactivates it.
  void ClosePanel();
  void ClosePanelSmooth();
  // Deactivates the node now. A scale-in or scale-out still running is dropped with it, so
  // neither can show the panel again or hide it after a later open.
  void Hide();
  void SetCardColor(Rgba color);

 protected:
  // The panel's name in the event stream: "win" or "lose".
  virtual std::string_view PanelName() const = 0;
  // "LEVEL <lvl + 1><suffix>".
  void SetTitle(int32_t lvl, std::string_view suffix);

 private:
  Routine Pulse();
};

}  // namespace ink
