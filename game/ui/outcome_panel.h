// What the level-complete and level-failed panels share: a title label, and the panel's own
// node, which scales in when the panel opens and scales out before it hides. The buttons on a
// panel are scene content.
#pragma once

#include <string_view>

#include "platform/scene/component.h"
#include "platform/ui/label.h"

namespace ink {

class OutcomePanel : public Component {
 public:
  static constexpr float kScaleTime = 0.3f;  // seconds, real time, open and close alike

  Ref<Label> lvltext;  // the panel's title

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

 protected:
  // The panel's name in the event stream: "win" or "lose".
  virtual std::string_view PanelName() const = 0;
  // "LEVEL <lvl + 1><suffix>".
  void SetTitle(int32_t lvl, std::string_view suffix);
};

}  // namespace ink
