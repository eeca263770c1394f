// The short scene played when the squad is caught behind an unpainted wall: shown at once,
// the level lost at once (LoseCutScene), the squad killed after timeToDie and the scene hidden
// after cutsceneTime, both on real time.
#pragma once

#include "platform/scene/component.h"
#include "platform/tween/tweens.h"

namespace ink {

class PlayerSquad;

class DieCutScene : public Component {
  INK_COMPONENT(DieCutScene)
 public:
  Ref<PlayerSquad> player;
  float timeToDie = 1.0f;     // seconds from the start until the squad dies
  float cutsceneTime = 2.5f;  // seconds from the start until the scene is hidden
  TweenHandle dieTween;
  TweenHandle cutSceneTween;

  void Fields(FieldVisitor& v) override;

  void StartCutscene();
  // Hidden, and neither pending call fires any more.
  void Reset();
  void Finish();
};

}  // namespace ink
