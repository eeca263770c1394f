#include "game/enemies/enemy.h"

#include <glm/geometric.hpp>

#include "game/squad/player_squad.h"
#include "game/walls/finish.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/random.h"

namespace ink {

void Enemy::Fields(FieldVisitor& v) {
  CharacterBase::Fields(v);
  v("speed", speed, FieldRange{0, 100});
  v("agent", agent);
  if (!v.IsReading()) v("target", target);
  v("angelBlast", angelBlast);
  v("angelForm", angelForm);
  if (!v.IsReading()) v("startPose", startPose);
  v("col", col);
  if (!v.IsReading()) {
    v("angelStartPose", angelStartPose);
    v("followingPoint", followingPoint);
    v("finish", finish);
    v("levelColorInfo", levelColorInfo);
    bool rising = Tweens::Of(scene()).IsActive(angelTween);
    v("angelTween", rising);
    v("finished", finished);
    bool gone = CorpseGone();
    v("corpseGone", gone);
  }
  v("FinishDistance", FinishDistance, FieldRange{0, 1000});
}

void Enemy::Init(Ref<RouteRunner> target_, const ColorInfo& info, Ref<Finish> finish_) {
  if (Node* angel = scene().Get(angelForm)) angelStartPose = angel->LocalPosition();
  ResetAngelForm();
  finish = finish_;
  Finish* f = scene().Get(finish);
  followingPoint = f ? f->GetRandomFinishPoint() : NodeRef{};
  target = target_;
  levelColorInfo = info;
  if (RigidBody* pelvis = Pelvis()) startPelvisPose = pelvis->node().LocalPosition();
  SetAgentEnabled(false);
  startPose = node().LocalPosition();
  if (NavAgent* a = scene().Get(agent)) a->speed = speed;
}

void Enemy::SetLookRotation() {
  if (Node* point = scene().Get(followingPoint)) node().LookAt(point->Position());
}

void Enemy::StartMove() {
  finished = false;
  CharacterBase::StartMove();
  // A soldier killed while its army waited hidden (paint reaches it after a restart) stays
  // down: an agent on would walk the body to the finish and keep it in the crowd.
  if (!isDead) SetAgentEnabled(true);
}

void Enemy::Update() {
  if (isDead) return;
  Node* point = scene().Get(followingPoint);
  if (!point) return;
  Vec3 destination = point->Position();
  if (glm::distance(node().Position(), destination) <= FinishDistance) CheckFinish();
  // Every frame, also after arrival: the soldier holds its point against the crowd.
  if (NavAgent* a = scene().Get(agent)) a->SetDestination(destination);
}

void Enemy::CheckFinish() {
  if (finished) return;
  finished = true;
  Finish* f = scene().Get(finish);
  if (f && f->OnEnemyFinish()) Play("Dance");
}

void Enemy::Die(Vec3 direction) {
  if (isDead) return;
  if (Collider* collider = scene().Get(col)) collider->SetEnabled(false);
  SetAgentEnabled(false);
  CharacterBase::Die(direction);
  // A soldier killed while hidden starts lying when its army shows.
  FadeCorpseLater();
  Random& random = scene().random();
  if (random.Range(0, 10) >= kAngelDraw) {
    ShowAngel();
    return;
  }
  float sign = random.Range(0, 10) > kRightDraw ? 1.0f : -1.0f;
  // The paint's direction plays no part: a fallen soldier is always thrown to a side and up.
  if (RigidBody* pelvis = Pelvis()) {
    pelvis->AddForce(Vec3(sign * pushForce, 2.0f * pushForce, 0.0f), ForceMode::Impulse);
  }
}

void Enemy::ShowAngel() {
  if (ParticleEmitter* blast = scene().Get(angelBlast)) blast->Play();
  Node* angel = scene().Get(angelForm);
  if (!angel) return;
  angel->SetLocalPosition(angelStartPose);
  angel->SetActive(true);
  // The completion holds the scene and the figure's handle, never the soldier.
  Scene* s = &scene();
  NodeRef figure = angelForm;
  TweenOptions rise{.ease = Ease::InOutSine, .onComplete = [s, figure] {
                      if (Node* n = s->Get(figure)) n->SetActive(false);
                    }};
  angelTween = Tweens::Of(scene()).MoveLocalY(angelForm, kAngelRiseHeight, kAngelRiseTime, rise);
}

void Enemy::ResetAngelForm() {
  Node* angel = scene().Get(angelForm);
  if (angel) angel->SetLocalPosition(angelStartPose);
  if (!angelTween.IsNull()) {
    Tweens::Of(scene()).Kill(angelTween);
    angelTween = {};
  }
  if (angel) angel->SetActive(false);
}

void Enemy::Reset() {
  CharacterBase::Reset();
  ResetAngelForm();
  node().SetLocalPosition(startPose);
  SetAgentEnabled(false);
  if (Collider* collider = scene().Get(col)) collider->SetEnabled(true);
  isDead = false;
  if (RigidBody* pelvis = Pelvis()) pelvis->SetVelocity(Vec3(0.0f));
}

void Enemy::SetAgentEnabled(bool enabled) {
  if (NavAgent* a = scene().Get(agent)) a->SetEnabled(enabled);
}

}  // namespace ink
