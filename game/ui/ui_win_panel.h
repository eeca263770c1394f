// The level-complete panel: its title names the level just won; the control that moves on
// to the next level is scene content on the panel.
#pragma once

#include "game/ui/outcome_panel.h"

namespace ink {

class UiWinPanel : public OutcomePanel {
  INK_COMPONENT(UiWinPanel)
 public:
  // Title for the zero-based level number: "LEVEL 1 COMPLETE" for 0.
  void SetInfo(int32_t lvl);

 protected:
  std::string_view PanelName() const override { return "win"; }
};

}  // namespace ink
