// A character steered over the navmesh by the scene's crowd. While the agent is enabled (and
// its node active) it is in the crowd: it joins where its node stands, walks to its
// destination around walls and other agents, and its node follows it, facing the way it
// moves. Disabled, it leaves the crowd and its node is the game's again.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

class Navigation;

class NavAgent final : public Component {
  INK_COMPONENT(NavAgent)
 public:
  // Tuning: metres, seconds, degrees. Changes reach the crowd on its next step.
  float speed = 3.5f;             // top speed, m/s
  float radius = 0.4f;            // how far it keeps from walls and others
  float height = 2.0f;            // headroom it needs
  float acceleration = 8.0f;      // m/s^2, how quickly it reaches its speed and stops
  float stoppingDistance = 0.0f;  // stands still once this close to its destination
  float angularSpeed = 360.0f;    // degrees/s the node turns towards its heading

  void Fields(FieldVisitor& v) override;

  // Where to walk. Kept while the agent is disabled and used when it next joins. Setting the
  // same destination again costs nothing, so it can be set every frame. False when the
  // destination is nowhere near the navmesh (the agent then stops).
  bool SetDestination(Vec3 destination);
  Vec3 Destination() const { return destination_; }
  bool HasDestination() const { return hasDestination_; }
  // Stops and forgets the destination.
  void ResetDestination();

  // Moves the node there and, in the crowd, the agent too (no walk in between). False when the
  // point is off the navmesh.
  bool Warp(Vec3 position);

  // Zero when not in the crowd.
  Vec3 Velocity() const;
  // Along the path's next corners and then straight on to the destination; 0 without one.
  float RemainingDistance() const;
  // In the crowd and standing on the navmesh.
  bool IsOnNavMesh() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Navigation;

  Vec3 destination_{0.0f};
  Vec3 target_{0.0f};  // the destination snapped onto the navmesh
  bool hasDestination_ = false;
  bool stopped_ = false;            // within stoppingDistance: the crowd holds it still
  bool destinationOnMesh_ = false;  // the last path request found the navmesh there
  int crowdIndex_ = -1;
  bool toldCrowdFull_ = false;  // the log has said it waits for a place in the crowd
  // What the crowd was last told, to notice field changes.
  float appliedSpeed_ = -1.0f, appliedRadius_ = -1.0f, appliedHeight_ = -1.0f,
        appliedAcceleration_ = -1.0f;
};

}  // namespace ink
