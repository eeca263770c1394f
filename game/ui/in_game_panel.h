// What the player sees while a level runs: the number of this level and of the next one,
// and the progress bar between them.
#pragma once

#include "platform/scene/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"

namespace ink {

class InGamePanel : public Component {
  INK_COMPONENT(InGamePanel)
 public:
  Ref<Label> levelText;       // this level, counted from 1
  Ref<Label> nextLevelText;   // the next one
  Ref<Image> progressSlider;  // its fill is the squad's progress

  void Fields(FieldVisitor& v) override;

  // An empty bar.
  void Reset();
  // 0..1; the image clamps anything outside.
  void SetFillSlider(float progress);
  // For the zero-based level number: an empty bar and the labels count + 1 and count + 2.
  void SetLevel(int32_t count);
};

}  // namespace ink
