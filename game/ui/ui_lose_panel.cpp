/*
 * Fills the lose panel's title and its reason line, which keeps its wording until the next
 * SetReason.
 */
#include "game/ui/ui_lose_panel.h"

#include "platform/scene/scene.h"

namespace ink {

void UiLosePanel::Fields(FieldVisitor& v) {
  OutcomePanel::Fields(v);
  v("reasonText", reasonText);
  v("squadLostText", squadLostText);
  v("spottedText", spottedText);
  v("enemyFinishedText", enemyFinishedText);
}

void UiLosePanel::SetReason(LoseReason reason) {
  Label* label = scene().Get(reasonText);
  if (!label) return;
  // An enum value outside these cases leaves the previous wording in place.
  switch (reason) {
    case LoseReason::SquadLost:
      label->SetText(squadLostText);
      break;
    case LoseReason::Spotted:
      label->SetText(spottedText);
      break;
    case LoseReason::EnemyFinished:
      label->SetText(enemyFinishedText);
      break;
  }
}

void UiLosePanel::SetInfo(int32_t lvl) {
  // The suffix brings its own leading space, since SetTitle joins it directly to the number.
  SetTitle(lvl, " FAIL");
}

}  // namespace ink
