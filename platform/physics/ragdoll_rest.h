// Puts a ragdoll to rest for good: on the root bone of a ragdoll, it freezes every rigid body
// of the bone tree once none of them has moved more than `stillDistance` for `stillTime`
// seconds, or as soon as the whole body has passed out of the main camera's view below its
// lower edge or behind it (where a camera moving on never finds it again). A frozen body keeps
// its pose and still meets rays and contacts, at almost no cost (RigidBody::Freeze).
// Switching the root bone off and on again, as a character's reset and death do, starts over
// with every body moving.
#pragma once

#include <vector>

#include "platform/content/fields.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/component.h"

namespace ink {

class RagdollRest : public Component {
  INK_COMPONENT(RagdollRest)
 public:
  float stillTime = 0.5f;       // seconds
  float stillDistance = 0.05f;  // metres a bone may tremble and still lie still
  bool freezeOutOfView = true;  // below or behind the main camera's view

  void Fields(FieldVisitor& v) override;

  // Every body of the tree frozen.
  bool IsAtRest() const { return resting_; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Watch();
  bool OutOfView() const;
  void FreezeAll();

  std::vector<Ref<RigidBody>> bodies_;
  std::vector<Vec3> since_;  // where each body's node stood when the still time began
  float still_ = 0.0f;
  bool resting_ = false;
};

}  // namespace ink
