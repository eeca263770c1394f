/*
 * Switches a character between its animator and its ragdoll, and carries out the delayed fade of a
 * fallen body. Die sets up the dead arrangement, FadeCorpseLater starts a routine that ends with
 * the renderer and the ragdoll off, and Reset undoes both. Two flags, corpseFalls_ and
 * corpseGone_, track the fade, so that OnEnable can start it for a body that was not live when it
 * died.
 */
#include "game/squad/character_base.h"

#include "platform/anim/skeleton_pose.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

// The fields skipped while reading are run-time state, so loaded content cannot overwrite them.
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

// ResetCorpse comes first: a fade still running would go on lowering the alpha of the revived body
// and then switch its renderer off.
void CharacterBase::Reset() {
  ResetCorpse();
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

void CharacterBase::FadeCorpseLater() {
  corpseFalls_ = true;
  if (IsLive()) StartRoutine(FadeCorpse());
}

// The fade starts over with the full kCorpseTime wait; no part of an earlier wait is carried over.
void CharacterBase::OnEnable() {
  if (corpseFalls_ && isDead && !corpseGone_) StartRoutine(FadeCorpse());
}

void CharacterBase::ResetCorpse() {
  if (!corpseFalls_) return;
  StopRoutines();
  corpseFalls_ = false;
  corpseGone_ = false;
  SetBodyAlpha(1.0f);
  if (BodyPartRenderer* body = Body()) body->SetEnabled(true);
}

BodyPartRenderer* CharacterBase::Body() const {
  return node().GetComponentInChildren<BodyPartRenderer>(true);
}

// Only a slot that has been faded has its own material; the shared ones stay as they are.
void CharacterBase::SetBodyAlpha(float alpha) {
  BodyPartRenderer* body = Body();
  if (!body) return;
  for (size_t slot = 0; slot < body->MaterialCount(); ++slot) {
    // This also spares the first pass of a fade, where t is 0 and alpha is 1, from asking for an
    // instance.
    if (alpha >= 1.0f && !body->HasInstance(slot)) continue;
    body->MaterialInstance(slot).color.a = alpha;
  }
}

Routine CharacterBase::FadeCorpse() {
  co_await WaitSeconds(kCorpseTime);
  // Alpha falls in step with game time: at t = 0.3 of 0.6 seconds it is 0.5. The loop ends before
  // alpha reaches exactly 0, so the renderer is switched off afterwards.
  for (float t = 0.0f; t < kCorpseFadeTime; t += scene().time().DeltaTime()) {
    SetBodyAlpha(1.0f - t / kCorpseFadeTime);
    co_await NextFrame();
  }
  corpseGone_ = true;
  if (BodyPartRenderer* body = Body()) body->SetEnabled(false);
  // The ragdoll goes inactive with it: its bodies leave the world.
  if (Node* root = scene().Get(mainBone)) root->SetActive(false);
}

RigidBody* CharacterBase::Pelvis() const {
  return scene().Get(rb);
}

void CharacterBase::RecordBones(std::vector<NodeRef>& bones, std::vector<Quat>& rotations,
                                std::vector<Vec3>& positions) const {
  // The ragdoll root waits inactive while the character is alive, and a restart must undo
  // what the ragdoll did to all of it.
  SkeletonPose pose;
  // The three lists run in parallel: index i of each describes the same bone, which RestoreBones
  // relies on.
  pose.Record(scene(), mainBone);
  bones.clear();
  rotations.clear();
  positions.clear();
  for (const SkeletonPose::Bone& bone : pose.Bones()) {
    bones.push_back(bone.node);
    rotations.push_back(bone.rotation);
    positions.push_back(bone.position);
  }
}

void CharacterBase::RestoreBones(const std::vector<NodeRef>& bones,
                                 const std::vector<Quat>& rotations,
                                 const std::vector<Vec3>& positions) const {
  // Stops at the shortest list. A bone that no longer resolves is skipped without shifting the
  // rest.
  for (size_t i = 0; i < bones.size() && i < rotations.size() && i < positions.size(); ++i) {
    Node* bone = scene().Get(bones[i]);
    if (!bone) continue;
    bone->SetLocalPosition(positions[i]);
    bone->SetLocalRotation(rotations[i]);
  }
}

void CharacterBase::Play(std::string_view state) {
  if (Animator* animator = scene().Get(anim)) animator->Play(state);
}

}  // namespace ink
