// A bystander's recruitment on screen: the body pops (a quick swell and settle) and the
// squad's colour washes over it instead of snapping on. It watches its unit and changes
// nothing the game reads.
#pragma once

#include "game/squad/player_unit.h"
#include "platform/scene/component.h"
#include "platform/tween/tweens.h"

namespace ink {

class RecruitPop : public Component {
  INK_COMPONENT(RecruitPop)
 public:
  NodeRef body;            // the node that swells: the character's body
  float popScale = 1.35f;  // the largest scale in the pop
  float popTime = 0.3f;    // seconds of the pop, out and back
  float washTime = 0.4f;   // seconds for the colour to wash in

  void Fields(FieldVisitor& v) override;

  bool Washing() const { return washing_; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Pop();

  Vec3 restScale_{1.0f};
  bool wasTransfer_ = false;
  bool washing_ = false;
  float age_ = 0.0f;
  TweenHandle pop_;
};

}  // namespace ink
