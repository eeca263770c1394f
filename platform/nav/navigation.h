// The scene's navigation: the navmesh of the level being played, queries on it, and the
// DetourCrowd that steers every enabled NavAgent. It steps the crowd once a frame, before
// Update, with the frame's scaled time, so game code reads where its agents are this frame.
//
// One navmesh at a time: the NavSurface that gave it owns it, and a surface that goes away
// takes it along. Agents enabled while there is none (or while the crowd is full) wait and
// join as soon as they can.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/scene/handles.h"
#include "platform/scene/math.h"
#include "platform/scene/scene.h"
#include "platform/services/result.h"

namespace ink {

class NavAgent;
class NavSurface;
struct NavMeshData;

class Navigation final : public SceneModule {
 public:
  static constexpr int kMaxAgents = 128;
  // Agents wider than this are steered as if they were this wide.
  static constexpr float kMaxAgentRadius = 2.0f;
  // How far from the navmesh an agent, a destination or a query point may be and still be
  // placed onto it (DetourCrowd's own reach for agents of the largest radius).
  static constexpr Vec3 kReach{2.0f * kMaxAgentRadius, 1.5f * kMaxAgentRadius,
                               2.0f * kMaxAgentRadius};

  static Navigation& Of(Scene& scene);

  explicit Navigation(Scene& scene);
  ~Navigation() override;

  // Builds the navmesh from `data` (whose tile is checked first: Detour itself trusts it) and
  // moves every agent onto it. On failure the old navmesh stays.
  Result<void> SetNavMesh(Ref<NavSurface> owner, const NavMeshData& data);
  // Drops the navmesh if `owner` gave it; its agents wait for the next one.
  void ClearNavMesh(Ref<NavSurface> owner);
  bool HasNavMesh() const;
  // The surface whose navmesh it is; null without one.
  ComponentRef NavMeshOwner() const;

  // The closest point of the navmesh within `halfExtents` of `point` (a box of that half size).
  std::optional<Vec3> NearestPoint(Vec3 point, Vec3 halfExtents = kReach) const;
  // Corners of the shortest path from near `from` to near `to` (both ends included); empty
  // when either end is off the mesh. When `to` cannot be reached the path ends as close to it
  // as the mesh allows.
  std::vector<Vec3> FindPath(Vec3 from, Vec3 to) const;

  // Agents in the crowd, and those waiting for a navmesh or a free place.
  int CrowdCount() const;
  int WaitingCount() const { return int(waiting_.size()); }

  // For developer tools: the navmesh's polygons, each a loop of corners (empty without a
  // navmesh), and the corners an agent steers through now, from where it stands to its
  // target (empty when it is not walking in the crowd).
  std::vector<std::vector<Vec3>> DebugPolygons() const;
  std::vector<Vec3> DebugAgentPath(const NavAgent& agent) const;

  void BeginFrame() override;

 private:
  friend class NavAgent;
  struct Detour;

  // NavAgent's side.
  void Join(NavAgent& agent);
  void Leave(NavAgent& agent);
  // Asks the crowd to walk the agent to its destination, snapped onto the mesh.
  bool RequestTarget(NavAgent& agent);
  void StopAgent(NavAgent& agent);
  bool Warp(NavAgent& agent, Vec3 position);
  Vec3 AgentVelocity(const NavAgent& agent) const;
  float RemainingDistance(const NavAgent& agent) const;
  bool AgentOnNavMesh(const NavAgent& agent) const;

  bool AddToCrowd(NavAgent& agent);
  void RemoveFromCrowd(NavAgent& agent);
  static bool Leaving(const NavAgent& agent);
  void JoinWaiting();
  void MoveAllToWaiting();
  void SyncParameters(NavAgent& agent);
  void ApplyStoppingDistance(NavAgent& agent);
  void FollowAgent(NavAgent& agent, float dt);

  Scene& scene_;
  std::unique_ptr<Detour> detour_;
  ComponentRef owner_;
  std::vector<Ref<NavAgent>> slots_;  // crowd index -> agent
  std::vector<Ref<NavAgent>> waiting_;
};

}  // namespace ink
