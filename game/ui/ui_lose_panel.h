// The level-failed panel: its title names the level just lost; the control that restarts it
// is scene content on the panel.
#pragma once

#include "game/ui/outcome_panel.h"

namespace ink {

class UiLosePanel : public OutcomePanel {
  INK_COMPONENT(UiLosePanel)
 public:
  // Title for the zero-based level number: "LEVEL 1 FAIL" for 0.
  void SetInfo(int32_t lvl);

 protected:
  std::string_view PanelName() const override { return "lose"; }
};

}  // namespace ink
