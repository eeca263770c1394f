// Ragdoll joints. A joint sits on a child bone (beside its RigidBody) and ties that body to
// `connectedBody` on the parent bone. It exists while both bodies are in the world, is made
// where the two bones stand at that moment, and the two bodies joined never collide.
// Anchor and axis are in this node's local space, limits in degrees.
#pragma once

#include "platform/content/fields.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/component.h"
#include "platform/scene/handles.h"

namespace ink {

class Joint : public Component {
 public:
  Ref<RigidBody> connectedBody;
  Vec3 anchor{0.0f};
  Vec3 axis{1.0f, 0.0f, 0.0f};

  // True while the joint holds its two bodies together.
  bool IsConnected() const;

 protected:
  void JointFields(FieldVisitor& v);
  void OnEnable() override;
  void OnDisable() override;
};

// A ball joint whose swing away from `axis` is held inside a cone and whose twist about it
// stays within twistSpan either way. swingSpan1 limits turning about axis x up (axis x
// forward for a nearly vertical axis: about x, so a bone along y swings forwards and back),
// swingSpan2 turning about the third axis (then z: sideways).
class ConeTwistJoint : public Joint {
  INK_COMPONENT(ConeTwistJoint)
 public:
  float swingSpan1 = 45.0f;
  float swingSpan2 = 45.0f;
  float twistSpan = 30.0f;

  void Fields(FieldVisitor& v) override;
};

// A hinge about `axis`, its angle kept between the two limits.
class HingeJoint : public Joint {
  INK_COMPONENT(HingeJoint)
 public:
  float lowerLimit = -90.0f;
  float upperLimit = 90.0f;

  void Fields(FieldVisitor& v) override;
};

}  // namespace ink
