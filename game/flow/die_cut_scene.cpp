/*
 * Runs the loss scene on two independent delayed calls, one bringing the run down and one hiding
 * the node. StartCutscene places and shows the node, reports the loss, then schedules both; Reset
 * cancels both through the stored handles and hides the node.
 */
#include "game/flow/die_cut_scene.h"

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void DieCutScene::Fields(FieldVisitor& v) {
  v("player", player);
  v("timeToDie", timeToDie, FieldRange{0, 60});
  v("cutsceneTime", cutsceneTime, FieldRange{0, 60});
  if (!v.IsReading()) {
    bool dying = Tweens::Of(scene()).IsActive(dieTween);
    bool playing = Tweens::Of(scene()).IsActive(cutSceneTween);
    v("dieTween", dying);
    v("cutSceneTween", playing);
  }
}

void DieCutScene::Awake() {
  homePosition_ = node().LocalPosition();
  homeRotation_ = node().LocalRotation();
}

void DieCutScene::StartCutscene() {
  PlaceAtPlayer();
  node().SetActive(true);
  Scene& s = scene();
  if (RouteRunner* runner = s.Get(player)) runner->SetDieType(WinType::LoseCutScene);
  // A second start replaces the first one's calls, so Reset can always cancel what is pending.
  Tweens::Of(s).Kill(dieTween);
  Tweens::Of(s).Kill(cutSceneTween);
  Ref<DieCutScene> self = Scene::RefTo(*this);
  // Both calls hold references and look them up when they fire, so a runner or cut-scene gone by
  // then is skipped. With the defaults the squad falls at 1 s and the node is hidden at 2.5 s, 1.5
  // s later.
  dieTween = Tweens::Of(s).DelayedCall(timeToDie,
                                       [&s, runner = player] {
                                         if (RouteRunner* p = s.Get(runner)) p->DieAllSquad();
                                       },
                                       {.unscaled = true});
  cutSceneTween = Tweens::Of(s).DelayedCall(cutsceneTime,
                                            [&s, self] {
                                              if (DieCutScene* c = s.Get(self)) c->Finish();
                                            },
                                            {.unscaled = true});
}

void DieCutScene::Reset() {
  Tweens::Of(scene()).Kill(dieTween);
  Tweens::Of(scene()).Kill(cutSceneTween);
  dieTween = {};
  cutSceneTween = {};
  node().SetActive(false);
}

void DieCutScene::PlaceAtPlayer() {
  const RouteRunner* runner = scene().Get(player);
  const Node* body = runner ? scene().Get(runner->RunnerNode()) : nullptr;
  if (!body) return;
  if (node().Parent() == body->Ref()) {
    if (node().LocalPosition() != homePosition_) node().SetLocalPosition(homePosition_);
    if (node().LocalRotation() != homeRotation_) node().SetLocalRotation(homeRotation_);
    return;
  }
  // Copies the runner's world pose once without reparenting, so this does not make the node follow
  // that runner afterwards.
  node().SetPositionAndRotation(body->Position(), body->Rotation());
}

// Leaves dieTween alone: a timeToDie longer than cutsceneTime still brings the squad down.
void DieCutScene::Finish() {
  node().SetActive(false);
}

}  // namespace ink
