// The base of every animated character with a physics skeleton: squad members, enemy
// soldiers and the single runner. It switches a character between animated (alive) and
// physics-driven (dead): dying turns the animator off and the ragdoll root on.
#pragma once

#include <vector>

#include "platform/anim/animator.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/component.h"

namespace ink {

class CharacterBase : public Component {
 public:
  Ref<RigidBody> rb;           // the pelvis body of the ragdoll
  Ref<Animator> anim;          // plays the character's named states
  Vec3 startPelvisPose{0.0f};  // local position of rb's node, recorded by the derived Init
  bool isDead = false;
  NodeRef mainBone;        // ragdoll root: inactive while animated, active while dead
  float pushForce = 0.0f;  // strength of the push a dying character gets

  void Fields(FieldVisitor& v) override;

  // Plays "Run".
  virtual void StartMove();
  // Back to animated and alive: pelvis home, animator on, ragdoll off and at rest.
  virtual void Reset();
  // Animator off, ragdoll on. The push is the derived class's to give.
  virtual void Die(Vec3 direction);

 protected:
  void Play(std::string_view state);
  RigidBody* Pelvis() const;
  // Every node of the ragdoll under mainBone, the inactive ones included, each before its
  // children, with its local rotation and position: what a restart puts back.
  void RecordBones(std::vector<NodeRef>& bones, std::vector<Quat>& rotations,
                   std::vector<Vec3>& positions) const;
  void RestoreBones(const std::vector<NodeRef>& bones, const std::vector<Quat>& rotations,
                    const std::vector<Vec3>& positions) const;
};

}  // namespace ink
