// Puts a ragdoll to rest for good: on the root bone of a ragdoll, it freezes every rigid body
// of the bone tree once their centre of mass has stayed within `stillDistance` for
// `stillTime` seconds (a limb still trembling against the floor stops where it is), or as
// soon as the whole body has passed out of the main camera's view below its lower edge or
// behind it (where a camera moving on never finds it again). A frozen body keeps its pose and
// still meets rays and contacts, at almost no cost (RigidBody::Freeze). Switching the root
// bone off and on again, as a character's reset and death do, starts over with every body
// moving; so does waking any one of the frozen bodies, which wakes them all.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/content/fields.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/component.h"

namespace ink {

class RagdollRest : public Component {
  INK_COMPONENT(RagdollRest)
 public:
  float stillTime = 0.5f;       // seconds
  float stillDistance = 0.03f;  // metres the centre of mass may drift and still lie still
  bool freezeOutOfView = true;  // below or behind the main camera's view

  void Fields(FieldVisitor& v) override;

  // Every body of the tree frozen.
  bool IsAtRest() const { return resting_; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Watch();
  Vec3 Centre() const;
  bool OutOfView() const;
  void FreezeAll();

  std::vector<Ref<RigidBody>> bodies_;
  Vec3 since_{0.0f};  // where the centre of mass was when the still time began
  float still_ = 0.0f;
  bool resting_ = false;
  uint64_t thawsSeen_ = 0;  // Physics::ThawCount when last looked at
};

}  // namespace ink
