/*
 * Joints enter the scene's physics world by reference when they go live and leave it when they
 * stop, so the world holds the actual constraint. The concrete types add their limits to the
 * shared fields.
 */
#include "platform/physics/joint.h"

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

namespace ink {

void Joint::JointFields(FieldVisitor& v) {
  v("connectedBody", connectedBody);
  v("anchor", anchor);
  v("axis", axis);
}

bool Joint::IsConnected() const {
  if (!IsLive()) return false;
  PhysicsWorld& world = Physics::Of(scene()).world();
  // Comes before the query so that the answer takes in changes still pending.
  world.Sync();
  return world.IsJointConnected(Scene::RefTo(*this));
}

void Joint::OnEnable() {
  Physics::Of(scene()).world().AddJoint(Scene::RefTo(*this));
}

void Joint::OnDisable() {
  Physics::Of(scene()).world().RemoveJoint(Scene::RefTo(*this));
}

void ConeTwistJoint::Fields(FieldVisitor& v) {
  JointFields(v);
  v("swingSpan1", swingSpan1, FieldRange{0, 180});
  v("swingSpan2", swingSpan2, FieldRange{0, 180});
  v("twistSpan", twistSpan, FieldRange{0, 180});
}

void HingeJoint::Fields(FieldVisitor& v) {
  JointFields(v);
  v("lowerLimit", lowerLimit, FieldRange{-180, 180});
  v("upperLimit", upperLimit, FieldRange{-180, 180});
}

}  // namespace ink
