// Detour behind the Navigation module: the navmesh, one query object, the crowd, and the
// bookkeeping between crowd slots and NavAgent handles.
#include "platform/nav/navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_tile_check.h"
#include "platform/services/log.h"

namespace ink {
namespace {

constexpr int kMaxQueryNodes = 2048;
// Bounds both the polygons of a path and the corners FindPath returns. A longer route is cut to
// its first 256 polygons, and its end is then moved onto the last of them.
constexpr int kMaxPathPolys = 256;
// Below this speed an agent keeps its facing: a standing agent would otherwise spin with
// every nudge from its neighbours.
constexpr float kMinTurnSpeed = 0.1f;
// An agent stopped by its stopping distance starts again once pushed this much further out.
constexpr float kRestartMargin = 0.25f;
// The second of SetUpAvoidance's four settings: a hundred agents step in well under half a
// millisecond, and the finer ones cost half as much again for steering nobody can tell apart.
constexpr unsigned char kAvoidanceQuality = 1;

// Detour's objects come from its own allocator, so each must go back through the matching dtFree
// function and not through delete.
struct DetourFree {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T>
using DetourPtr = std::unique_ptr<T, DetourFree>;

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Detour reads points as packed floats");

const float* Raw(const Vec3& v) {
  return &v.x;
}
Vec3 ToVec3(const float* v) {
  return {v[0], v[1], v[2]};
}

void SetUpAvoidance(dtCrowd& crowd) {
  // Velocity sampling of DetourCrowd's demo settings, from cheap to thorough.
  const unsigned char settings[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  for (int i = 0; i < 4; ++i) {
    // Setting 0 is the template for all four. It is itself overwritten in the first round, which
    // does no harm, because each round sets the same four fields anew. The index is what
    // kAvoidanceQuality selects: 1 gives {5, 2, 2}.
    dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(0);
    params.velBias = 0.5f;
    params.adaptiveDivs = settings[i][0];
    params.adaptiveRings = settings[i][1];
    params.adaptiveDepth = settings[i][2];
    crowd.setObstacleAvoidanceParams(i, &params);
  }
}

// Brings the agent's freely set fields into the range the crowd can work with. The radius may not
// exceed the maximum the crowd was initialised with, and a radius of 0 becomes 0.01. Both ranges
// grow with the radius: 0.5 gives 6 for neighbours and 15 for path optimisation.
dtCrowdAgentParams AgentParams(const NavAgent& agent) {
  dtCrowdAgentParams p{};
  p.radius = std::clamp(agent.radius, 0.01f, Navigation::kMaxAgentRadius);
  p.height = std::max(agent.height, 0.01f);
  p.maxAcceleration = std::max(agent.acceleration, 0.0f);
  p.maxSpeed = std::max(agent.speed, 0.0f);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = kAvoidanceQuality;
  p.queryFilterType = 0;
  return p;
}

}  // namespace

// The order of the members matters: they are destroyed from last to first, so the crowd and the
// query go before the navmesh they point to.
struct Navigation::Detour {
  DetourPtr<dtNavMesh> mesh;
  DetourPtr<dtNavMeshQuery> query;
  DetourPtr<dtCrowd> crowd;
  dtQueryFilter filter;
};

// The module is made on first use and then belongs to the scene, so callers need not set it up
// beforehand.
Navigation& Navigation::Of(Scene& scene) {
  if (Navigation* nav = scene.module<Navigation>()) return *nav;
  return scene.AddModule(std::make_unique<Navigation>(scene));
}

// One slot for each place in the crowd, as the index Detour hands out is used directly as the
// index into slots_.
Navigation::Navigation(Scene& scene) : scene_(scene), slots_(kMaxAgents) {}

Navigation::~Navigation() = default;

// Builds the new navmesh, query and crowd completely to one side. Any failure returns before
// detour_, owner_ or an agent is touched, so the navmesh in use carries on. On success the new
// owner takes over, whichever surface held the navmesh before.
Result<void> Navigation::SetNavMesh(Ref<NavSurface> owner, const NavMeshData& data) {
  std::string file = data.file.empty() ? std::string("navmesh data") : data.file;
  if (Result<void> ok = CheckTile(data.tile); !ok) {
    return Failure{file + ": " + ok.Error() + "; rebake it (cmake --build)"};
  }
  auto next = std::make_unique<Detour>();
  next->mesh.reset(dtAllocNavMesh());
  next->query.reset(dtAllocNavMeshQuery());
  next->crowd.reset(dtAllocCrowd());
  if (!next->mesh || !next->query || !next->crowd) return Failure{file + ": out of memory"};
  // The navmesh links polygons inside the tile data, so it gets its own copy to write into.
  auto* copy = static_cast<unsigned char*>(dtAlloc(int(data.tile.size()), DT_ALLOC_PERM));
  if (!copy) return Failure{file + ": out of memory"};
  std::memcpy(copy, data.tile.data(), data.tile.size());
  // The navmesh takes over the copy only when init succeeds, hence the dtFree on failure. From
  // here on the copy is released together with next.
  if (dtStatusFailed(next->mesh->init(copy, int(data.tile.size()), DT_TILE_FREE_DATA))) {
    dtFree(copy);
    return Failure{file + ": Detour refused the tile; rebake it (cmake --build)"};
  }
  if (dtStatusFailed(next->query->init(next->mesh.get(), kMaxQueryNodes)) ||
      !next->crowd->init(kMaxAgents, kMaxAgentRadius, next->mesh.get())) {
    return Failure{file + ": out of memory"};
  }
  SetUpAvoidance(*next->crowd);

  // The order is fixed: agents must leave the old crowd while it still exists, and can join only
  // once the new one is in place. Their destinations are kept on the agents, and AddToCrowd
  // requests them again.
  MoveAllToWaiting();
  detour_ = std::move(next);
  owner_ = owner.Untyped();
  JoinWaiting();
  return {};
}

void Navigation::ClearNavMesh(Ref<NavSurface> owner) {
  // Only the current owner may clear. If surface B has replaced A's navmesh, a later call for A
  // must not take B's away.
  if (!detour_ || owner.Untyped() != owner_) return;
  MoveAllToWaiting();
  detour_.reset();
  owner_ = {};
}

bool Navigation::HasNavMesh() const {
  return detour_ != nullptr;
}

ComponentRef Navigation::NavMeshOwner() const {
  return detour_ ? owner_ : ComponentRef{};
}

std::optional<Vec3> Navigation::NearestPoint(Vec3 point, Vec3 halfExtents) const {
  if (!detour_) return std::nullopt;
  dtPolyRef ref = 0;
  Vec3 nearest;
  dtStatus status = detour_->query->findNearestPoly(Raw(point), Raw(halfExtents), &detour_->filter,
                                                    &ref, &nearest.x);
  // Detour also reports success when the search box holds no polygon; only the zero ref shows that
  // nothing was found.
  if (dtStatusFailed(status) || ref == 0) return std::nullopt;
  return nearest;
}

// Works in three steps: snap both ends to the mesh, find the chain of polygons between them, then
// pull a straight line through that chain to get the corners. The result is empty when there is no
// navmesh or when either end has no polygon within kReach.
std::vector<Vec3> Navigation::FindPath(Vec3 from, Vec3 to) const {
  if (!detour_) return {};
  const float* extents = Raw(kReach);
  dtNavMeshQuery& q = *detour_->query;
  dtPolyRef start = 0, end = 0;
  Vec3 a, b;
  if (dtStatusFailed(q.findNearestPoly(Raw(from), extents, &detour_->filter, &start, &a.x)) ||
      dtStatusFailed(q.findNearestPoly(Raw(to), extents, &detour_->filter, &end, &b.x)) ||
      start == 0 || end == 0) {
    return {};
  }
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  if (dtStatusFailed(
          q.findPath(start, end, &a.x, &b.x, &detour_->filter, polys, &count, kMaxPathPolys)) ||
      count == 0) {
    return {};
  }
  // A partial path ends on the polygon closest to the goal; aim at that polygon's point.
  if (polys[count - 1] != end) q.closestPointOnPoly(polys[count - 1], &b.x, &b.x, nullptr);
  // Sized to the maximum first, because Detour writes straight into the vector's memory; it is cut
  // to the real count below.
  std::vector<Vec3> corners(kMaxPathPolys);
  int ncorners = 0;
  if (dtStatusFailed(q.findStraightPath(&a.x, &b.x, polys, count, &corners[0].x, nullptr, nullptr,
                                        &ncorners, kMaxPathPolys))) {
    return {};
  }
  corners.resize(size_t(ncorners));
  return corners;
}

// Agents still in waiting_ are not counted.
int Navigation::CrowdCount() const {
  return int(
      std::count_if(slots_.begin(), slots_.end(), [](Ref<NavAgent> r) { return !r.IsNull(); }));
}

// --- the frame ---

void Navigation::BeginFrame() {
  if (!detour_) return;
  // Comes before the time check, so that waiting agents get their place and their target even in a
  // frame where no time passes.
  if (!waiting_.empty()) JoinWaiting();
  float dt = scene_.time().DeltaTime();
  if (dt <= 0.0f) return;
  // Changed parameters and stops must reach the crowd before its update, or they would take effect
  // a frame late; positions are read back only after it.
  for (Ref<NavAgent>& slot : slots_) {
    if (slot.IsNull()) continue;
    if (NavAgent* agent = scene_.Get(slot)) {
      SyncParameters(*agent);
      ApplyStoppingDistance(*agent);
    }
  }
  detour_->crowd->update(dt, nullptr);
  for (Ref<NavAgent>& slot : slots_) {
    if (NavAgent* agent = slot.IsNull() ? nullptr : scene_.Get(slot)) FollowAgent(*agent, dt);
  }
}

void Navigation::SyncParameters(NavAgent& agent) {
  // Compares the fields as they were set, not as AgentParams clamps them: a radius above the
  // maximum would differ from its clamped value in every frame and be sent again each time.
  if (agent.appliedSpeed_ == agent.speed && agent.appliedRadius_ == agent.radius &&
      agent.appliedHeight_ == agent.height && agent.appliedAcceleration_ == agent.acceleration) {
    return;
  }
  dtCrowdAgentParams params = AgentParams(agent);
  detour_->crowd->updateAgentParameters(agent.crowdIndex_, &params);
  agent.appliedSpeed_ = agent.speed;
  agent.appliedRadius_ = agent.radius;
  agent.appliedHeight_ = agent.height;
  agent.appliedAcceleration_ = agent.acceleration;
}

// Stopping and restarting use different limits so that an agent at the edge does not flicker
// between the two. With a stoppingDistance of 1 it stops at 1 or less and walks again only beyond
// 1.25.
void Navigation::ApplyStoppingDistance(NavAgent& agent) {
  if (!agent.hasDestination_ || agent.stoppingDistance <= 0.0f) return;
  float remaining = RemainingDistance(agent);
  if (!agent.stopped_ && remaining <= agent.stoppingDistance) {
    detour_->crowd->resetMoveTarget(agent.crowdIndex_);
    agent.stopped_ = true;
  } else if (agent.stopped_ && remaining > agent.stoppingDistance + kRestartMargin) {
    agent.stopped_ = false;
    RequestTarget(agent);
  }
}

void Navigation::FollowAgent(NavAgent& agent, float dt) {
  const dtCrowdAgent* a = detour_->crowd->getAgent(agent.crowdIndex_);
  // An agent that found no navmesh under it is not walking, and its node stays where it is.
  if (!a || !a->active || a->state != DT_CROWDAGENT_STATE_WALKING) return;
  Node& node = agent.node();
  node.SetPosition(ToVec3(a->npos));
  // The height is left out so that an agent on a slope turns without tilting.
  Vec3 heading{a->vel[0], 0.0f, a->vel[2]};
  if (glm::length(heading) < kMinTurnSpeed) return;
  Quat target = LookRotation(heading);
  Quat current = node.Rotation();
  float angle = Angle(current, target);
  float step = agent.angularSpeed * dt;
  // Turns by at most step in one frame: with an angle of 90 and a step of 12, the rotation goes
  // 12/90 of the way. An angle of zero takes the target directly, which also avoids dividing by
  // it.
  node.SetRotation(angle <= step || angle <= 0.0f ? target : Slerp(current, target, step / angle));
}

// --- agents ---

void Navigation::Join(NavAgent& agent) {
  Ref<NavAgent> ref = Scene::RefTo(agent);
  // A repeated call changes nothing. An agent is either in the crowd or in waiting_, and a second
  // entry there would have it added to the crowd twice.
  if (agent.crowdIndex_ >= 0 ||
      std::find(waiting_.begin(), waiting_.end(), ref) != waiting_.end()) {
    return;
  }
  if (!detour_ || !AddToCrowd(agent)) waiting_.push_back(ref);
}

void Navigation::Leave(NavAgent& agent) {
  // The agent may be in either place, and each of the two calls does nothing where it is not
  // found.
  RemoveFromCrowd(agent);
  std::erase(waiting_, Scene::RefTo(agent));
}

bool Navigation::AddToCrowd(NavAgent& agent) {
  dtCrowdAgentParams params = AgentParams(agent);
  Vec3 position = agent.node().Position();
  int index = detour_->crowd->addAgent(Raw(position), &params);
  if (index < 0) {
    // JoinWaiting tries again every frame while the crowd is full, so the flag limits the warning
    // to one until the agent gets a place.
    if (!agent.toldCrowdFull_) {
      scene_.log().Warning("nav", "the crowd is full (" + std::to_string(kMaxAgents) +
                                      " agents): \"" + agent.node().Name() +
                                      "\" waits for a place");
    }
    agent.toldCrowdFull_ = true;
    return false;
  }
  agent.toldCrowdFull_ = false;
  agent.crowdIndex_ = index;
  agent.appliedSpeed_ = agent.speed;
  agent.appliedRadius_ = agent.radius;
  agent.appliedHeight_ = agent.height;
  agent.appliedAcceleration_ = agent.acceleration;
  agent.stopped_ = false;
  slots_[size_t(index)] = Scene::RefTo(agent);
  // Such an agent keeps its place in the crowd all the same, but FollowAgent does not move its
  // node.
  if (detour_->crowd->getAgent(index)->state != DT_CROWDAGENT_STATE_WALKING) {
    scene_.log().Warning("nav", "agent \"" + agent.node().Name() + "\" at (" +
                                    std::to_string(position.x) + ", " + std::to_string(position.y) +
                                    ", " + std::to_string(position.z) + ") is off the navmesh");
  }
  // A new place in the crowd starts without a target, so a destination set while waiting, or in an
  // earlier crowd, is requested here.
  if (agent.hasDestination_) RequestTarget(agent);
  return true;
}

void Navigation::RemoveFromCrowd(NavAgent& agent) {
  if (agent.crowdIndex_ < 0) return;
  if (detour_) detour_->crowd->removeAgent(agent.crowdIndex_);
  slots_[size_t(agent.crowdIndex_)] = {};
  // The value -1 marks an agent outside the crowd and makes a second removal do nothing.
  agent.crowdIndex_ = -1;
}

// An agent whose node goes at the end of this frame waits instead of joining the crowd: at a
// level change it belongs to the level being replaced, and would only stand off the new mesh.
// Moved out of the doomed tree in time, it joins next frame.
bool Navigation::Leaving(const NavAgent& agent) {
  return agent.node().IsBeingDestroyed();
}

void Navigation::JoinWaiting() {
  std::vector<Ref<NavAgent>> waiting;
  // The list is emptied before the loop, because the loop itself appends the agents that have to
  // go on waiting.
  waiting.swap(waiting_);
  for (Ref<NavAgent> ref : waiting) {
    NavAgent* agent = scene_.Get(ref);
    // These are dropped from the list for good, not put back.
    if (!agent || !agent->IsLive()) continue;
    if (Leaving(*agent) || !AddToCrowd(*agent)) waiting_.push_back(ref);
  }
}

void Navigation::MoveAllToWaiting() {
  for (Ref<NavAgent>& slot : slots_) {
    if (slot.IsNull()) continue;
    if (NavAgent* agent = scene_.Get(slot)) {
      RemoveFromCrowd(*agent);
      // The reference is made anew because RemoveFromCrowd has just emptied the slot that held it.
      waiting_.push_back(Scene::RefTo(*agent));
    }
    // Needed for a slot whose agent no longer exists, which RemoveFromCrowd never sees.
    slot = {};
  }
}

// Snaps destination_ to the navmesh and sends the crowd there. destination_ keeps the point that
// was asked for, while target_ takes the snapped one.
bool Navigation::RequestTarget(NavAgent& agent) {
  if (!detour_ || agent.crowdIndex_ < 0) return false;
  dtCrowd& crowd = *detour_->crowd;
  dtPolyRef ref = 0;
  Vec3 target;
  dtStatus status = detour_->query->findNearestPoly(Raw(agent.destination_), Raw(kReach),
                                                    &detour_->filter, &ref, &target.x);
  agent.destinationOnMesh_ = dtStatusSucceed(status) && ref != 0 &&
                             crowd.requestMoveTarget(agent.crowdIndex_, ref, &target.x);
  if (!agent.destinationOnMesh_) {
    // Clears the former target too, so that the agent stops instead of walking on to its old goal.
    crowd.resetMoveTarget(agent.crowdIndex_);
    return false;
  }
  agent.target_ = target;
  return true;
}

void Navigation::StopAgent(NavAgent& agent) {
  if (detour_ && agent.crowdIndex_ >= 0) detour_->crowd->resetMoveTarget(agent.crowdIndex_);
}

bool Navigation::Warp(NavAgent& agent, Vec3 position) {
  // Must come first, as AddToCrowd takes the agent's position from the node. The node moves even
  // when the result is false.
  agent.node().SetPosition(position);
  // Outside the crowd there is nothing to re-enter, so the answer is just whether the navmesh is
  // near the new position.
  if (agent.crowdIndex_ < 0) return NearestPoint(position).has_value();
  RemoveFromCrowd(agent);
  if (!AddToCrowd(agent)) {
    waiting_.push_back(Scene::RefTo(agent));
    return false;
  }
  const dtCrowdAgent* a = detour_->crowd->getAgent(agent.crowdIndex_);
  if (a->state != DT_CROWDAGENT_STATE_WALKING) return false;
  // Puts the node on the navmesh at once; otherwise it would stand at the unsnapped point until
  // the next update.
  agent.node().SetPosition(ToVec3(a->npos));
  return true;
}

Vec3 Navigation::AgentVelocity(const NavAgent& agent) const {
  if (!detour_ || agent.crowdIndex_ < 0) return Vec3{0.0f};
  return ToVec3(detour_->crowd->getAgent(agent.crowdIndex_)->vel);
}

float Navigation::RemainingDistance(const NavAgent& agent) const {
  if (!agent.hasDestination_) return 0.0f;
  Vec3 from = agent.node().Position();
  // Outside the crowd no snapped target need exist yet, so the distance runs to the destination as
  // it was set.
  if (!detour_ || agent.crowdIndex_ < 0) return glm::distance(from, agent.destination_);
  const dtCrowdAgent* a = detour_->crowd->getAgent(agent.crowdIndex_);
  from = ToVec3(a->npos);
  // Without a valid path there are no corners to follow, as after a stop by ApplyStoppingDistance.
  // The straight distance to target_ then decides when the agent starts again.
  if (a->targetState != DT_CROWDAGENT_TARGET_VALID || a->ncorners == 0) {
    return glm::distance(from, agent.target_);
  }
  float distance = 0.0f;
  // Adds up the legs from corner to corner: from (0, 0, 0) by way of (3, 0, 0) to (3, 0, 4) is 3 +
  // 4 = 7, where the straight line would be 5.
  for (int i = 0; i < a->ncorners; ++i) {
    Vec3 corner = ToVec3(&a->cornerVerts[ptrdiff_t(i) * 3]);
    distance += glm::distance(from, corner);
    from = corner;
  }
  // The crowd keeps only the next few corners. When the last one is not the end of the path, the
  // rest counts as a straight line, so a long winding route can come out too short.
  if (!(a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END)) {
    distance += glm::distance(from, ToVec3(a->targetPos));
  }
  return distance;
}

bool Navigation::AgentOnNavMesh(const NavAgent& agent) const {
  if (!detour_ || agent.crowdIndex_ < 0) return false;
  return detour_->crowd->getAgent(agent.crowdIndex_)->state == DT_CROWDAGENT_STATE_WALKING;
}

std::vector<std::vector<Vec3>> Navigation::DebugPolygons() const {
  std::vector<std::vector<Vec3>> polygons;
  if (!detour_ || !detour_->mesh) return polygons;
  const dtNavMesh& mesh = *detour_->mesh;
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    // The navmesh counts tile places here, and an unused one has no header.
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      std::vector<Vec3>& loop = polygons.emplace_back();
      for (int v = 0; v < poly.vertCount; ++v) {
        loop.push_back(ToVec3(&tile->verts[size_t(poly.verts[v]) * 3]));
      }
    }
  }
  return polygons;
}

std::vector<Vec3> Navigation::DebugAgentPath(const NavAgent& agent) const {
  std::vector<Vec3> path;
  if (!detour_ || !detour_->crowd || agent.crowdIndex_ < 0) return path;
  const dtCrowdAgent* a = detour_->crowd->getAgent(agent.crowdIndex_);
  if (!a || !a->active || a->state != DT_CROWDAGENT_STATE_WALKING) return path;
  path.push_back(ToVec3(a->npos));
  for (int i = 0; i < a->ncorners; ++i) path.push_back(ToVec3(&a->cornerVerts[size_t(i) * 3]));
  // Added even when the last corner is already the end of the path, so the last two points may
  // coincide.
  if (a->targetState == DT_CROWDAGENT_TARGET_VALID) path.push_back(ToVec3(a->targetPos));
  return path;
}

}  // namespace ink
