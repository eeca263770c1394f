// NavAgent: its tuning fields and the calls that hand it to the scene's crowd.
#include "platform/nav/nav_agent.h"

#include "platform/content/fields.h"
#include "platform/nav/navigation.h"
#include "platform/scene/scene.h"

namespace ink {

namespace {
// Closer than this a new destination is the same one: no new path request.
constexpr float kSameDestination = 1e-3f;
}  // namespace

void NavAgent::Fields(FieldVisitor& v) {
  v("speed", speed, FieldRange{0, 100});
  // The upper bound is Navigation's own constant, so the field and the crowd code share one limit.
  v("radius", radius, FieldRange{0.01, Navigation::kMaxAgentRadius});
  v("height", height, FieldRange{0.01, 100});
  v("acceleration", acceleration, FieldRange{0, 1000});
  v("stoppingDistance", stoppingDistance, FieldRange{0, 1000});
  v("angularSpeed", angularSpeed, FieldRange{0, 100000});
}

bool NavAgent::SetDestination(Vec3 destination) {
  // Must be worked out before destination_ is overwritten on the next line.
  bool same = hasDestination_ && glm::distance(destination, destination_) < kSameDestination;
  destination_ = destination;
  hasDestination_ = true;
  Navigation& navigation = Navigation::Of(scene());
  // Outside the crowd the destination is only stored. The result then says whether a navmesh point
  // lies near it, and is true while there is no navmesh to ask.
  if (crowdIndex_ < 0) {
    return !navigation.HasNavMesh() || navigation.NearestPoint(destination).has_value();
  }
  // Repeats the answer of the last path request, so an unreachable destination set every frame
  // keeps returning false.
  if (same) return destinationOnMesh_;
  // Lifts the hold from arriving at the previous destination before the new path is requested.
  stopped_ = false;
  return navigation.RequestTarget(*this);
}

void NavAgent::ResetDestination() {
  // Clearing this also makes the next SetDestination count as new, even for the same point.
  hasDestination_ = false;
  destinationOnMesh_ = false;
  stopped_ = false;
  Navigation::Of(scene()).StopAgent(*this);
}

bool NavAgent::Warp(Vec3 position) {
  return Navigation::Of(scene()).Warp(*this, position);
}

Vec3 NavAgent::Velocity() const {
  return Navigation::Of(scene()).AgentVelocity(*this);
}

float NavAgent::RemainingDistance() const {
  return Navigation::Of(scene()).RemainingDistance(*this);
}

bool NavAgent::IsOnNavMesh() const {
  return Navigation::Of(scene()).AgentOnNavMesh(*this);
}

void NavAgent::OnEnable() {
  Navigation::Of(scene()).Join(*this);
}

void NavAgent::OnDisable() {
  Navigation::Of(scene()).Leave(*this);
}

}  // namespace ink
