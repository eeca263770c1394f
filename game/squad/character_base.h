// The base of every animated character with a physics skeleton: squad members, enemy
// soldiers and the single runner. It switches a character between animated (alive) and
// physics-driven (dead): dying turns the animator off and the ragdoll root on. A kind whose
// bodies should not lie for ever lets them fade out and leave the world (FadeCorpseLater).
#pragma once

#include <vector>

#include "platform/anim/animator.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"

namespace ink {

class BodyPartRenderer;

class CharacterBase : public Component {
 public:
  // A fallen body lies this many seconds of game time, then fades out over kCorpseFadeTime.
  static constexpr float kCorpseTime = 3.0f;
  static constexpr float kCorpseFadeTime = 0.6f;

  Ref<RigidBody> rb;           // the pelvis body of the ragdoll
  Ref<Animator> anim;          // plays the character's named states
  Vec3 startPelvisPose{0.0f};  // local position of rb's node, recorded by the derived Init
  bool isDead = false;
  NodeRef mainBone;        // ragdoll root: inactive while animated, active while dead
  float pushForce = 0.0f;  // strength of the push a dying character gets

  void Fields(FieldVisitor& v) override;

  // Plays "Run".
  virtual void StartMove();
  // Back to animated and alive: pelvis home, animator on, ragdoll off and at rest; a body
  // that faded is drawn whole again.
  virtual void Reset();
  // Animator off, ragdoll on. The push is the derived class's to give.
  virtual void Die(Vec3 direction);
  // The body has faded out: it is neither drawn nor in the physics world until a Reset.
  bool CorpseGone() const { return corpseGone_; }

 protected:
  // From a Die: the body lies kCorpseTime, fades, then its renderer is off and its ragdoll
  // inactive. A character that is not live now starts lying when it goes live (OnEnable).
  void FadeCorpseLater();
  // Calls FadeCorpseLater for a fallen body whose fade has not run to its end.
  void OnEnable() override;
  void Play(std::string_view state);
  RigidBody* Pelvis() const;
  // Every node of the ragdoll under mainBone, the inactive ones included, each before its
  // children, with its local rotation and position: what a restart puts back.
  void RecordBones(std::vector<NodeRef>& bones, std::vector<Quat>& rotations,
                   std::vector<Vec3>& positions) const;
  void RestoreBones(const std::vector<NodeRef>& bones, const std::vector<Quat>& rotations,
                    const std::vector<Vec3>& positions) const;

 private:
  BodyPartRenderer* Body() const;
  void ResetCorpse();
  void SetBodyAlpha(float alpha);
  Routine FadeCorpse();

  bool corpseFalls_ = false;  // a fade is due or under way, since the last Reset
  bool corpseGone_ = false;
};

}  // namespace ink
