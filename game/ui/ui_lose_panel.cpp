#include "game/ui/ui_lose_panel.h"

namespace ink {

void UiLosePanel::SetInfo(int32_t lvl) {
  SetTitle(lvl, " FAIL");
}

}  // namespace ink
