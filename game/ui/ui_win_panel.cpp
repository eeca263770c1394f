/*
 * Words the win panel's title from the zero-based level number.
 */
#include "game/ui/ui_win_panel.h"

namespace ink {

void UiWinPanel::SetInfo(int32_t lvl) {
  SetTitle(lvl, " COMPLETE");
}

}  // namespace ink
