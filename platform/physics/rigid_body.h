// A body that moves under physics: on a node with one or more colliders it makes them one
// dynamic (or kinematic) body. While live, the body's pose is written to the node after
// each fixed step; a node moved by code takes its body along. Field changes take effect at
// the next fixed step, or at the body's next velocity or force call if that comes first.
#pragma once

#include "platform/content/fields.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

// How AddForce changes the velocity of a body of mass m over a fixed step dt:
//   Force          F dt / m, during the next step
//   Acceleration   a dt, during the next step, whatever the mass
//   Impulse        J / m, at once
//   VelocityChange v, at once, whatever the mass
enum class ForceMode : int32_t { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

template <>
struct EnumNames<ForceMode> {
  static constexpr std::string_view names[] = {"Force", "Impulse", "VelocityChange",
                                               "Acceleration"};
};

class RigidBody : public Component {
  INK_COMPONENT(RigidBody)
 public:
  float mass = 1.0f;
  bool useGravity = true;
  // Moved by its node, not by forces; pushes dynamic bodies out of its way.
  bool isKinematic = false;
  // Per second; 0 keeps the velocity, larger values slow the body faster.
  float drag = 0.0f;
  float angularDrag = 0.05f;
  // Sweeps the body along its motion each step and stops it at the first thing in the way,
  // so it cannot tunnel through thin walls. It adds over half again to the body's share of
  // a step: for small fast bodies only.
  bool continuousCollision = false;

  void Fields(FieldVisitor& v) override;

  // While the node is inactive there is no body: reads give zero, writes are dropped.
  Vec3 Velocity() const;
  void SetVelocity(Vec3 velocity);
  Vec3 AngularVelocity() const;  // radians per second
  void SetAngularVelocity(Vec3 velocity);
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

  // Asleep, a body neither moves nor costs a step until something touches it or it is woken.
  void Sleep();
  // Wakes a sleeping body; a frozen one moves again, from rest.
  void WakeUp();
  // Asleep or frozen.
  bool IsSleeping() const;

  // Frozen, a dynamic body is out of the simulation: it stays where it lies, as still as a
  // static collider, and as one it still meets rays and other bodies' contacts and holds up
  // what rests on it, at almost no cost a step. Its joints hold nothing meanwhile, velocity
  // and force calls are dropped, and a node moved by code takes it along. Only WakeUp, or the
  // body being built again (its node or components switched off and on), ends it.
  void Freeze();
  bool IsFrozen() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ink
