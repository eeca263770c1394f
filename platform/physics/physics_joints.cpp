// The world's side of joints: a joint holds two rigid bodies together while both are in the
// world, and its Bullet constraint is made again whenever either body is rebuilt.
#include <cmath>
#include <numbers>
#include <string>

#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {

void PhysicsWorld::AddJoint(Ref<Joint> joint) {
  for (JointState& state : joints_) {
    if (state.joint == joint) return;
  }
  joints_.push_back(JointState{joint});
  jointsDirty_ = true;
}

void PhysicsWorld::RemoveJoint(Ref<Joint> joint) {
  for (size_t i = 0; i < joints_.size(); ++i) {
    if (joints_[i].joint == joint) {
      DropConstraint(joints_[i]);
      joints_.erase(joints_.begin() + std::ptrdiff_t(i));
      return;
    }
  }
}

bool PhysicsWorld::IsJointConnected(Ref<Joint> joint) const {
  for (const JointState& state : joints_) {
    if (state.joint == joint) return state.constraint != nullptr;
  }
  return false;
}

void PhysicsWorld::DropConstraint(JointState& state) {
  if (state.constraint && !state.setAside) world_.removeConstraint(state.constraint.get());
  state.setAside = false;
  state.constraint.reset();
  state.serialA = state.serialB = 0;
}

// Bullet's solver has nothing to do between two static bodies, and a frozen body must not be
// pulled by a moving one: a joint with a frozen end waits outside the world, as it was made.
void PhysicsWorld::SetJointsAside(uint64_t serial) {
  for (JointState& state : joints_) {
    if (!state.constraint || state.setAside) continue;
    if (state.serialA != serial && state.serialB != serial) continue;
    world_.removeConstraint(state.constraint.get());
    state.setAside = true;
  }
}

void PhysicsWorld::RestoreJoints() {
  for (JointState& state : joints_) {
    if (!state.setAside) continue;
    Joint* joint = scene_.Get(state.joint);
    RigidBody* other = joint ? scene_.Get(joint->connectedBody) : nullptr;
    PhysicsBody* a = joint ? RigidBodyRecord(joint->NodeHandle()) : nullptr;
    PhysicsBody* b = other ? RigidBodyRecord(other->NodeHandle()) : nullptr;
    if (!a || !b || a->frozen || b->frozen) continue;
    world_.addConstraint(state.constraint.get(), true);
    state.setAside = false;
  }
}

void PhysicsWorld::RefreshJoints() {
  jointsDirty_ = false;
  for (JointState& state : joints_) {
    Joint* joint = scene_.Get(state.joint);
    RigidBody* other = joint ? scene_.Get(joint->connectedBody) : nullptr;
    PhysicsBody* a = joint && joint->IsLive() ? RigidBodyRecord(joint->NodeHandle()) : nullptr;
    PhysicsBody* b = other && other->IsLive() ? RigidBodyRecord(other->NodeHandle()) : nullptr;
    if (state.constraint && a && b && state.serialA == a->serial && state.serialB == b->serial) {
      continue;
    }
    DropConstraint(state);
    if (a && b && a != b) {
      BuildJoint(state, *joint, *a, *b);
    } else if (joint && joint->IsLive() && !state.warned) {
      WarnUnjoinable(state, *joint, other);
    }
  }
}

// Once a joint: a joint that can never hold is a content fault, one whose partner is merely
// switched off for now is not.
void PhysicsWorld::WarnUnjoinable(JointState& state, const Joint& joint, const RigidBody* other) {
  const char* why = nullptr;
  if (!joint.node().GetComponent<RigidBody>()) why = "has no RigidBody on its own node";
  if (!other) why = "has no connectedBody";
  if (other && &other->node() == &joint.node()) why = "is connected to its own body";
  if (!why) return;
  state.warned = true;
  scene_.log().Warning("physics", "node \"" + joint.node().Name() +
                                      "\": " + std::string(joint.TypeName()) + " " + why +
                                      "; it holds nothing");
}

void PhysicsWorld::BuildJoint(JointState& state, Joint& joint, PhysicsBody& a, PhysicsBody& b) {
  Node& node = joint.node();
  Vec3 anchor = node.TransformPoint(joint.anchor);
  Vec3 axis = node.TransformDirection(joint.axis);
  axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : kVec3Right;
  // The constraint frame: cone-twist twists about its x axis, a hinge turns about its z axis.
  auto* hinge = dynamic_cast<HingeJoint*>(&joint);
  Vec3 helper = std::fabs(axis.y) < 0.9f ? kVec3Up : kVec3Forward;
  Vec3 side = glm::normalize(glm::cross(axis, helper));
  Vec3 third = glm::cross(side, axis);
  // Right-handed either way: (axis, third, side) and (third, side, axis).
  Vec3 x = hinge ? third : axis, y = hinge ? side : third, z = hinge ? axis : side;
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btTransform frame(basis, ToBt(anchor));
  btTransform inA = a.object->getWorldTransform().inverse() * frame;
  btTransform inB = b.object->getWorldTransform().inverse() * frame;
  constexpr float kRad = std::numbers::pi_v<float> / 180.0f;
  if (hinge) {
    auto c = std::make_unique<btHingeConstraint>(*a.rigid(), *b.rigid(), inA, inB);
    c->setLimit(hinge->lowerLimit * kRad, hinge->upperLimit * kRad);
    state.constraint = std::move(c);
  } else if (auto* cone = dynamic_cast<ConeTwistJoint*>(&joint)) {
    auto c = std::make_unique<btConeTwistConstraint>(*a.rigid(), *b.rigid(), inA, inB);
    c->setLimit(cone->swingSpan1 * kRad, cone->swingSpan2 * kRad, cone->twistSpan * kRad);
    state.constraint = std::move(c);
  } else {
    return;
  }
  world_.addConstraint(state.constraint.get(), true);
  state.serialA = a.serial;
  state.serialB = b.serial;
}

}  // namespace ink
