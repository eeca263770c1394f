// The tutorial texts of the first levels: a main text per level, set at every level load,
// and an extra text that pops up for a couple of seconds when the squad sets off. Both lists
// are indexed by the zero-based level number.
#pragma once

#include <string>
#include <vector>

#include "game/core/types.h"
#include "platform/scene/component.h"
#include "platform/tween/tweens.h"
#include "platform/ui/label.h"

namespace ink {

class StartPanel : public Component {
  INK_COMPONENT(StartPanel)
 public:
  static constexpr float kExtraTextTime = 2.0f;  // seconds of real time the extra text stays

  Ref<Label> mainText;
  Ref<Label> extraText;  // its node is shown and hidden here
  // At least one; the last serves every later level.
  std::vector<std::string> mainTextTutorials;
  // May be empty; levels at or past its end get no extra text.
  std::vector<std::string> extraTextTutorials;
  TweenHandle tutorTween;  // the pending hide of the extra text

  void Fields(FieldVisitor& v) override;

  // MainText sets the main text (its visibility is the scene's); ExtraText shows the level's
  // extra text and (re)starts its hide, or hides it when the level has none.
  void ShowTutorial(TutorialType type, int32_t lvlCount);
  // A level's own main text, in place of the one for its number.
  void ShowMainText(const std::string& text);
  // Extra text hidden, with no hide pending.
  void Reset();

 private:
  void ShowMain(int32_t lvlCount);
  void ShowExtra(int32_t lvlCount);
  void SetExtraShown(bool shown);
};

}  // namespace ink
