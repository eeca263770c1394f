/*
 * Puts the tutorial texts for a level into two labels. ShowTutorial picks the label by type, and
 * the level number picks the wording. The main text simply stays, while the extra text is hidden
 * again by a delayed call whose handle is kept in tutorTween.
 */
#include "game/ui/start_panel.h"

#include <algorithm>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void StartPanel::Fields(FieldVisitor& v) {
  v("mainText", mainText);
  v("extraText", extraText);
  v("mainTextTutorials", mainTextTutorials);
  v("extraTextTutorials", extraTextTutorials);
  if (!v.IsReading()) {
    // A handle means nothing in a dump; whether the hide is still to come does.
    bool pending = Tweens::Of(scene()).IsActive(tutorTween);
    v("tutorTween", pending);
  }
}

void StartPanel::ShowTutorial(TutorialType type, int32_t lvlCount) {
  switch (type) {
    case TutorialType::MainText:
      ShowMain(lvlCount);
      break;
    case TutorialType::ExtraText:
      ShowExtra(lvlCount);
      break;
  }
}

void StartPanel::ShowMainText(const std::string& text) {
  if (Label* label = scene().Get(mainText)) label->SetText(text);
}

void StartPanel::Reset() {
  Tweens::Of(scene()).Kill(tutorTween);
  SetExtraShown(false);
}

void StartPanel::ShowMain(int32_t lvlCount) {
  Label* label = scene().Get(mainText);
  if (!label || mainTextTutorials.empty()) return;
  const int32_t last = int32_t(mainTextTutorials.size()) - 1;
  // With three texts, level 1 reads index 1, level 7 reads index 2, and a negative level reads
  // index 0.
  label->SetText(mainTextTutorials[size_t(std::clamp(lvlCount, 0, last))]);
}

void StartPanel::ShowExtra(int32_t lvlCount) {
  if (lvlCount < 0 || size_t(lvlCount) >= extraTextTutorials.size()) {
    SetExtraShown(false);
    return;
  }
  if (Label* label = scene().Get(extraText)) label->SetText(extraTextTutorials[size_t(lvlCount)]);
  SetExtraShown(true);
  Tweens& tweens = Tweens::Of(scene());
  // Without this, a text shown again after 1.5 s would be hidden by the first call 0.5 s later.
  tweens.Kill(tutorTween);
  Scene& s = scene();
  // The callback holds a handle instead of this panel and looks the label up when it fires, so a
  // label gone by then is skipped.
  Ref<Label> text = extraText;
  tutorTween = tweens.DelayedCall(kExtraTextTime,
                                  [&s, text] {
                                    if (Label* label = s.Get(text)) label->node().SetActive(false);
                                  },
                                  {.unscaled = true});
}

void StartPanel::SetExtraShown(bool shown) {
  if (Label* label = scene().Get(extraText)) label->node().SetActive(shown);
}

}  // namespace ink
