/*
 * Writes the level numbers and the bar's fill into whichever of the three referenced widgets
 * exist, skipping those that do not resolve.
 */
#include "game/ui/in_game_panel.h"

#include <string>

#include "platform/scene/scene.h"

namespace ink {

namespace {

void SetNumber(Scene& scene, Ref<Label> label, int64_t number) {
  if (Label* l = scene.Get(label)) l->SetText(std::to_string(number));
}

}  // namespace

void InGamePanel::Fields(FieldVisitor& v) {
  v("levelText", levelText);
  v("nextLevelText", nextLevelText);
  v("progressSlider", progressSlider);
}

void InGamePanel::Reset() {
  SetFillSlider(0.0f);
}

void InGamePanel::SetFillSlider(float progress) {
  if (Image* bar = scene().Get(progressSlider)) bar->SetFillAmount(progress);
}

void InGamePanel::SetLevel(int32_t count) {
  SetFillSlider(0.0f);
  // Widened before adding, so the largest int32_t, 2147483647, shows as 2147483648 instead of
  // overflowing.
  SetNumber(scene(), levelText, int64_t(count) + 1);
  SetNumber(scene(), nextLevelText, int64_t(count) + 2);
}

}  // namespace ink
