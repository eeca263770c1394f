/*
 * Forwards a component's calls to the Bullet body that the physics world holds for its node,
 * keeping no pointer to it between calls. Enabling and disabling only mark the node dirty; the
 * world builds or removes the body later. Velocity, force and sleep calls look the body up afresh
 * each time, and do nothing or return zero when there is none.
 */
#include "platform/physics/rigid_body.h"

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/node.h"

namespace ink {
namespace {

// The lookup may build pending changes and so replace bodies: don't hold the result across calls
// that mark the node dirty.
btRigidBody* InWorld(const RigidBody& rb) {
  if (!rb.IsLive()) return nullptr;
  return Physics::Of(rb.scene()).world().RigidOf(rb.NodeHandle());
}

}  // namespace

void RigidBody::Fields(FieldVisitor& v) {
  // The range starts above zero because Bullet treats a body of zero mass as static.
  v("mass", mass, FieldRange{0.0001, 1e6});
  v("useGravity", useGravity);
  v("isKinematic", isKinematic);
  v("drag", drag, FieldRange{0, 1e6});
  v("angularDrag", angularDrag, FieldRange{0, 1e6});
  v("continuousCollision", continuousCollision);
}

void RigidBody::OnEnable() {
  Physics::Of(scene()).world().MarkDirty(NodeHandle());
}

void RigidBody::OnDisable() {
  Physics::Of(scene()).world().MarkDirty(NodeHandle());
}

Vec3 RigidBody::Velocity() const {
  btRigidBody* body = InWorld(*this);
  return body ? FromBt(body->getLinearVelocity()) : Vec3(0.0f);
}

void RigidBody::SetVelocity(Vec3 velocity) {
  // Kinematic bodies follow their node and frozen ones are held as static, so both are skipped.
  if (btRigidBody* body = InWorld(*this); body && !body->isStaticOrKinematicObject()) {
    body->setLinearVelocity(ToBt(velocity));
    // Bullet doesn't integrate a sleeping body, so without this the new velocity would have no
    // effect until something else woke it.
    body->activate(true);
  }
}

Vec3 RigidBody::AngularVelocity() const {
  btRigidBody* body = InWorld(*this);
  return body ? FromBt(body->getAngularVelocity()) : Vec3(0.0f);
}

void RigidBody::SetAngularVelocity(Vec3 velocity) {
  if (btRigidBody* body = InWorld(*this); body && !body->isStaticOrKinematicObject()) {
    body->setAngularVelocity(ToBt(velocity));
    body->activate(true);
  }
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  btRigidBody* body = InWorld(*this);
  if (!body || body->isStaticOrKinematicObject()) return;
  // The check above also keeps this from dividing by a static body's zero inverse mass.
  float m = 1.0f / body->getInvMass();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides forces by mass, so this cancels it: 3 on a mass of 2 goes in as 6 and
      // accelerates by 3.
      body->applyCentralForce(f * m);
      break;
    case ForceMode::Impulse:
      body->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      body->setLinearVelocity(body->getLinearVelocity() + f);
      break;
  }
  body->activate(true);
}

void RigidBody::Sleep() {
  if (btRigidBody* body = InWorld(*this); body && !body->isStaticOrKinematicObject()) {
    // Cleared first, or the body would resume its old motion on waking.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
  }
}

void RigidBody::WakeUp() {
  if (!IsLive()) return;
  PhysicsWorld& world = Physics::Of(scene()).world();
  // Thaw comes before the lookup, so that activation reaches the body as it is once back in the
  // simulation.
  world.Thaw(NodeHandle());
  if (btRigidBody* body = world.RigidOf(NodeHandle())) body->activate(true);
}

void RigidBody::Freeze() {
  if (IsLive()) Physics::Of(scene()).world().Freeze(NodeHandle());
}

bool RigidBody::IsFrozen() const {
  return IsLive() && Physics::Of(scene()).world().IsFrozen(NodeHandle());
}

bool RigidBody::IsSleeping() const {
  btRigidBody* body = InWorld(*this);
  return body && body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace ink
