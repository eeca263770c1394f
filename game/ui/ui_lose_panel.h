// The level-failed panel: its title names the level just lost and a line under it says why;
// the control that restarts it is scene content on the panel.
#pragma once

#include <string>

#include "game/ui/outcome_panel.h"

namespace ink {

// Why a level was lost, as the lose panel tells it.
enum class LoseReason : int32_t { SquadLost = 0, Spotted = 1, EnemyFinished = 2 };

class UiLosePanel : public OutcomePanel {
  INK_COMPONENT(UiLosePanel)
 public:
  Ref<Label> reasonText;
  // The wording of each reason (content).
  std::string squadLostText = "YOUR SQUAD WAS CAUGHT ON BARE GROUND";
  std::string spottedText = "SPOTTED BEHIND A GREY WALL";
  std::string enemyFinishedText = "AN ENEMY REACHED THE FINISH";

  void Fields(FieldVisitor& v) override;
  void SetReason(LoseReason reason);

  // Title for the zero-based level number: "LEVEL 1 FAIL" for 0.
  void SetInfo(int32_t lvl);

 protected:
  std::string_view PanelName() const override { return "lose"; }
};

}  // namespace ink
