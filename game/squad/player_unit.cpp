/*
 * Drives one unit through its states, with ChangeState as the entry point that sets animation,
 * material and markers. A recruit entering MovingToSquad reports Join at once, walks towards its
 * slot in Update, and reports TransferComplete when JoinSquad parents it there. The squad's
 * handler may answer a report by calling ChangeState again, so a report comes last in the method
 * that makes it. Init has to run before OnLevelInit and Reset, because it records the slot, pose,
 * bones and colours they use.
 */
#include "game/squad/player_unit.h"

#include <glm/geometric.hpp>

#include "game/core/color_wear.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void PlayerUnit::Fields(FieldVisitor& v) {
  CharacterBase::Fields(v);
  v("ActiveAtStart", ActiveAtStart);
  v("StartState", StartState);
  if (!v.IsReading()) v("curState", curState);
  v("TutorialCharacter", TutorialCharacter);
  if (!v.IsReading()) v("target", target);
  v("JoinSpeed", JoinSpeed, FieldRange{0.001, 1000});
  v("mr", mr);
  v("startUncolorMaterial", startUncolorMaterial);
  if (!v.IsReading()) {
    v("startRot", startRot);
    v("colorInfo", colorInfo);
  }
  v("GetArrow", GetArrow);
  v("DangerIndicator", DangerIndicator);
  if (!v.IsReading()) {
    v("bones", bones);
    v("bonesRotations", bonesRotations);
    v("bonesTransforms", bonesTransforms);
  }
  v("detectTime", detectTime, FieldRange{0.001, 1e6});
  if (!v.IsReading()) {
    v("curDetectTime", curDetectTime);
    v("startPose", startPose);
  }
  v("uncolorObjects", uncolorObjects);
  if (!v.IsReading()) {
    v("StartAlbedo", StartAlbedo);
    v("StartHDR", StartHDR);
    v("EndAlbedo", EndAlbedo);
    v("EndHDR", EndHDR);
    v("isTransfer", isTransfer);
    bool gone = CorpseGone();
    v("corpseGone", gone);
  }
}

// The order matters: target must be set before LookFromSlot reads it, and startRot is taken after
// the turn so that Reset restores the turned facing. The bones are recorded as they stand at this
// call, and that is the pose every Reset returns to.
void PlayerUnit::Init(UnitActionCallback onUnitAction_, NodeRef target_,
                      const ColorInfo& playerState) {
  InitBones();
  onUnitAction = std::move(onUnitAction_);
  target = target_;
  if (RigidBody* pelvis = Pelvis()) startPelvisPose = pelvis->node().LocalPosition();
  startPose = node().Position();
  colorInfo = playerState;
  curDetectTime = detectTime;
  if (!TutorialCharacter) node().SetRotation(LookFromSlot());
  startRot = node().Rotation();
  StartAlbedo = MainColorOf(colorInfo.colorMat);
  StartHDR = EmissionOf(colorInfo.colorMat);
  EndAlbedo = MainColorOf(startUncolorMaterial);
  EndHDR = EmissionOf(startUncolorMaterial);
}

void PlayerUnit::OnLevelInit() {
  if (ActiveAtStart) {
    // A starting member takes its slot's position as its home, replacing the one Init recorded, so
    // a later Reset puts it back in formation.
    if (Node* slot = scene().Get(target)) startPose = slot->Position();
    node().SetPosition(startPose);
    StartState = curState = UnitState::JoinedAtStart;
    ChangeState(UnitState::JoinedAtStart);
  } else {
    StartState = curState = UnitState::Uncolor;
    ChangeState(UnitState::Uncolor);
    node().SetPosition(startPose);
  }
}

void PlayerUnit::ChangeState(UnitState state) {
  if (isDead) return;
  // Recorded before the entry actions, since JoinSquad can lead back here through the squad's
  // handler and that inner call must have the last word on curState.
  curState = state;
  switch (state) {
    case UnitState::Idle:
      Play("EnemyIdle");
      break;
    case UnitState::Uncolor:
      for (NodeRef object : uncolorObjects) Show(object, true);
      Show(GetArrow, true);
      Play("UncolorIdle");
      SetBodyMaterial(startUncolorMaterial);
      break;
    case UnitState::MovingToSquad:
      for (NodeRef object : uncolorObjects) Show(object, false);
      Play(TutorialCharacter ? "Run" : "JoinSquad");
      StartJoinSquad();
      break;
    case UnitState::Moving:
      Play("Run");
      break;
    case UnitState::MovingWall:
      // Behind a wall the squad runs a countdown of its own, so the unit's is refilled and its
      // full colour restored.
      SetColorProgression(1.0f);
      curDetectTime = detectTime;
      Play("CrouchRun");
      break;
    case UnitState::StayWall:
      curDetectTime = detectTime;
      SetColorProgression(1.0f);
      Play("IdleWall");
      break;
    case UnitState::JoinedAtStart:
      // Played before JoinSquad, so that an animation started by the squad's answer is not
      // replaced by this one.
      Play("EnemyIdle");
      JoinSquad();
      break;
    case UnitState::Detected:
      // The wall pose, but the countdown and the colour stay where they are.
      Play("IdleWall");
      break;
    case UnitState::Finish:
      Show(DangerIndicator, false);
      Play("Dance");
      break;
    default:
      break;  // not a state: recorded, nothing else
  }
}

void PlayerUnit::StartJoinSquad() {
  Show(GetArrow, false);
  SetBodyMaterial(colorInfo.colorMat);
  node().SetRotation(LookFromSlot());
  // Set before the report: the unit counts as a squad member from Join onwards, but while this
  // flag is up the squad's state changes pass it by and CheckDanger runs no countdown.
  isTransfer = true;
  Report(UnitActionState::Join);
}

// Walks a recruit towards its slot, reading the slot's position afresh each frame because the
// squad may be moving. At a JoinSpeed of 4, a frame of 0.02 seconds covers 0.08 units. Without a
// slot the unit stays where it is, still in transfer.
void PlayerUnit::MoveToSquad() {
  if (!isTransfer || curState != UnitState::MovingToSquad) return;
  Node* slot = scene().Get(target);
  if (!slot) return;
  Vec3 toSlot = slot->Position() - node().Position();
  if (glm::length(toSlot) > kJoinDistance) {
    // A whole step even when it overshoots: the slot runs with the squad anyway.
    node().SetPosition(node().Position() +
                       NormalizedOrZero(toSlot) * JoinSpeed * scene().time().DeltaTime());
    node().SetRotation(LookFromSlot());
  } else {
    JoinSquad();
  }
}

void PlayerUnit::JoinSquad() {
  Show(GetArrow, false);
  SetBodyMaterial(colorInfo.colorMat);
  node().SetParent(target, true);
  node().SetLocalRotation(Euler(0.0f, kJoinedYaw, 0.0f));
  // Cleared before the report, whose answer can put the unit straight into the squad's current
  // state.
  isTransfer = false;
  Report(UnitActionState::TransferComplete);
}

void PlayerUnit::Update() {
  if (isDead) return;
  if (!isTransfer && (curState == UnitState::Moving || curState == UnitState::MovingWall ||
                      curState == UnitState::StayWall)) {
    // Pins the member to its slot, which also closes the gap of up to kJoinDistance left when it
    // joined.
    if (Node* slot = scene().Get(target)) node().SetPosition(slot->Position());
  }
  MoveToSquad();
}

// Painted ground refills the countdown at once rather than gradually. On bare ground the colour
// follows the time left: with detectTime 2 and 0.5 seconds remaining, the progression is 0.25.
void PlayerUnit::CheckDanger(bool val) {
  if (isDead || isTransfer) {
    Show(DangerIndicator, false);
    return;
  }
  Show(DangerIndicator, !val);
  if (val) {
    SetColorProgression(1.0f);
    curDetectTime = detectTime;
    return;
  }
  curDetectTime -= scene().time().DeltaTime();
  SetColorProgression(curDetectTime / detectTime);
  if (curDetectTime <= 0.0f) {
    // The last subtraction can carry the countdown below zero, so the colour is set to its exact
    // end before the unit dies.
    SetColorProgression(0.0f);
    // A zero direction makes the impulse zero: the body drops without a push.
    Die(Vec3(0.0f));
  }
}

void PlayerUnit::SetColorProgression(float t) {
  BodyPartRenderer* body = scene().Get(mr);
  if (!body) return;
  // Works on the body's own material instance, so the fading of one unit does not recolour others
  // that share the material.
  ApplyColorProgression(body->MaterialInstance(0), t, StartAlbedo, StartHDR, EndAlbedo, EndHDR);
}

void PlayerUnit::ResetTimer() {
  curDetectTime = detectTime;
}

void PlayerUnit::Reset() {
  Show(GetArrow, false);
  Show(DangerIndicator, false);
  node().SetParent({}, true);
  // Must precede ChangeState, which ignores a dead unit and would leave it in its old state.
  isDead = false;
  curDetectTime = detectTime;
  isTransfer = false;
  ChangeState(StartState);
  CharacterBase::Reset();
  // Puts back the whole skeleton, where the base Reset moves only the pelvis.
  ResetBones();
  // After the rejoin above, so a member stands with the facing Init recorded.
  node().SetPositionAndRotation(startPose, startRot);
}

// The guard keeps a second call from reporting the same death twice. The base call comes before
// the push because it activates the ragdoll that receives it, and leaving the slot keeps the body
// from being carried along by the squad. With pushForce 100, a unit-length direction gives an
// impulse of 200.
void PlayerUnit::Die(Vec3 direction) {
  if (isDead) return;
  Show(DangerIndicator, false);
  CharacterBase::Die(direction);
  node().SetParent({}, true);
  if (RigidBody* pelvis = Pelvis())
    pelvis->AddForce(direction * pushForce * 2.0f, ForceMode::Impulse);
  FadeCorpseLater();
  // The squad drops the unit from its list here, and if that was the last member it reports the
  // loss before this call returns.
  Report(UnitActionState::Die);
}

void PlayerUnit::InitBones() {
  RecordBones(bones, bonesRotations, bonesTransforms);
}

void PlayerUnit::ResetBones() {
  RestoreBones(bones, bonesRotations, bonesTransforms);
}

void PlayerUnit::SetBodyMaterial(const Asset<Material>& material) {
  if (BodyPartRenderer* body = scene().Get(mr)) body->SetSharedMaterial(0, material);
}

void PlayerUnit::Show(NodeRef marker, bool shown) {
  Node* n = scene().Get(marker);
  // CheckDanger comes through here every frame, so the node is touched only when its state really
  // changes.
  if (n && n->ActiveSelf() != shown) n->SetActive(shown);
}

void PlayerUnit::Report(UnitActionState action) {
  if (onUnitAction) onUnitAction(*this, action);
}

Quat PlayerUnit::LookFromSlot() const {
  Node* slot = scene().Get(target);
  // With no slot to look from, the current facing is kept.
  if (!slot) return node().Rotation();
  return LookRotation(NormalizedOrZero(node().Position() - slot->Position()), kVec3Up);
}

}  // namespace ink
