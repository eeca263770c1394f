// The short scene played when the squad (or a solo level's runner) is caught behind an
// unpainted wall: shown at once, the level lost at once (LoseCutScene), the run brought down
// after timeToDie and the scene hidden after cutsceneTime, both on real time. The scene hangs
// it under the squad; it is carried over to a runner that is not its parent when it starts.
#pragma once

#include "game/core/route_runner.h"
#include "platform/scene/component.h"
#include "platform/tween/tweens.h"

namespace ink {

class DieCutScene : public Component {
  INK_COMPONENT(DieCutScene)
 public:
  Ref<RouteRunner> player;
  float timeToDie = 1.0f;     // seconds from the start until the squad dies
  float cutsceneTime = 2.5f;  // seconds from the start until the scene is hidden
  TweenHandle dieTween;
  TweenHandle cutSceneTween;

  void Fields(FieldVisitor& v) override;

  void StartCutscene();
  // Hidden, and neither pending call fires any more.
  void Reset();
  void Finish();

 protected:
  void Awake() override;

 private:
  // Over the player's node when that is not its parent; back home under the parent when it is.
  void PlaceAtPlayer();

  Vec3 homePosition_{0.0f};  // the local place the scene gave it
  Quat homeRotation_ = kQuatIdentity;
};

}  // namespace ink
