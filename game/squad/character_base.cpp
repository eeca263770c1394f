#include "game/squad/character_base.h"

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void CharacterBase::Fields(FieldVisitor& v) {
  v("rb", rb);
  v("anim", anim);
  if (!v.IsReading()) v("startPelvisPose", startPelvisPose);
  if (!v.IsReading()) v("isDead", isDead);
  v("mainBone", mainBone);
  v("pushForce", pushForce, FieldRange{0, 1e6});
}

void CharacterBase::StartMove() {
  Play("Run");
}

void CharacterBase::Reset() {
  RigidBody* pelvis = Pelvis();
  if (pelvis) pelvis->node().SetLocalPosition(startPelvisPose);
  isDead = false;
  if (Animator* animator = scene().Get(anim)) animator->SetEnabled(true);
  if (pelvis) pelvis->SetVelocity(Vec3(0.0f));
  if (Node* root = scene().Get(mainBone)) root->SetActive(false);
}

void CharacterBase::Die(Vec3 /*direction*/) {
  if (Animator* animator = scene().Get(anim)) animator->SetEnabled(false);
  isDead = true;
  if (Node* root = scene().Get(mainBone)) root->SetActive(true);
}

RigidBody* CharacterBase::Pelvis() const {
  return scene().Get(rb);
}

void CharacterBase::Play(std::string_view state) {
  if (Animator* animator = scene().Get(anim)) animator->Play(state);
}

}  // namespace ink
