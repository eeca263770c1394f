// One character of a level: a member of the squad or an uncoloured bystander waiting to be
// recruited. It runs its own state machine (animation, look, what it does each frame), walks
// to its squad slot when recruited, fades out of its colour on bare ground and dies as a
// ragdoll when its danger countdown runs out, telling the squad of each of these events. Its
// body fades out a few seconds after death and leaves the world until the next Reset.
//
// Facing: a unit is turned by a look along the direction from its slot to itself, so the
// character's body faces the unit node's -z (the unit templates turn the body round).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "game/core/types.h"
#include "game/squad/character_base.h"
#include "platform/render/mesh_renderer.h"

namespace ink {

class PlayerUnit;

using UnitActionCallback = std::function<void(PlayerUnit&, UnitActionState)>;

class PlayerUnit : public CharacterBase {
  INK_COMPONENT(PlayerUnit)
 public:
  // Within this distance of its slot a walking recruit takes the slot.
  static constexpr float kJoinDistance = 0.5f;
  // Yaw, in degrees, of a unit that has just taken its slot, relative to the slot.
  static constexpr float kJoinedYaw = -145.0f;

  bool ActiveAtStart = false;              // starts every attempt in the squad; else as a bystander
  UnitState StartState = UnitState::Idle;  // what Reset returns to; fixed by OnLevelInit
  UnitState curState = UnitState::Idle;
  bool TutorialCharacter = false;  // keeps its facing at Init, runs instead of jogging over
  NodeRef target;                  // the squad slot
  float JoinSpeed = 4.0f;          // units a second towards the slot
  Ref<BodyPartRenderer> mr;
  Asset<Material> startUncolorMaterial;
  UnitActionCallback onUnitAction;
  Quat startRot = kQuatIdentity;
  NodeRef GetArrow;  // marker over an uncoloured unit
  ColorInfo colorInfo;
  NodeRef DangerIndicator;
  std::vector<NodeRef> bones;
  std::vector<Quat> bonesRotations;
  std::vector<Vec3> bonesTransforms;
  float detectTime = 2.0f;  // seconds on bare ground before the unit dies
  float curDetectTime = 0.0f;
  Vec3 startPose{0.0f};
  std::vector<NodeRef> uncolorObjects;  // shown only while uncoloured; may be empty
  Rgba StartAlbedo;                     // colour progress 1: the level colour
  Rgba StartHDR;
  Rgba EndAlbedo;  // colour progress 0: the uncoloured look
  Rgba EndHDR;
  bool isTransfer = false;  // walking to its slot

  void Fields(FieldVisitor& v) override;

  // At every level start, by the level: the squad's handler, slot i, the level colour.
  void Init(UnitActionCallback onUnitAction, NodeRef target, const ColorInfo& playerState);
  // After the squad's reset: into the squad, or out as a bystander.
  void OnLevelInit();
  void Reset() override;
  // Enters a state with its entry actions; ignored while dead.
  void ChangeState(UnitState state);
  // Once a frame from the squad's ground check: `val` true when the ground here is painted.
  void CheckDanger(bool val);
  void Die(Vec3 direction) override;

  void SetColorProgression(float t);
  void ResetTimer();
  void StartJoinSquad();
  void JoinSquad();
  void MoveToSquad();
  void InitBones();
  void ResetBones();

 protected:
  void Update() override;

 private:
  void SetBodyMaterial(const Asset<Material>& material);
  void Show(NodeRef marker, bool shown);
  void Report(UnitActionState action);
  // The look from the slot towards the unit (identity when the unit stands on it).
  Quat LookFromSlot() const;
};

}  // namespace ink
