// Baking navigation data: Recast voxelises a level's static geometry, keeps the surfaces an
// agent can stand on and walk between, and Detour packs the result into one navmesh tile.
// The navmesh_bake tool runs this over every level at build time; the game only loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/handles.h"
#include "platform/scene/math.h"
#include "platform/services/result.h"

namespace ink {

class Content;
class Scene;

// Sizes in metres. Recast works on a grid of `cellSize` across and `cellHeight` up; the agent
// values decide what counts as floor (slope, clearance, steps) and how far from walls the
// mesh stays. The mesh lies up to one cell height above the floor, so agents' feet do too:
// 5 cm is not seen, and a finer vertical grid costs the bake next to nothing.
struct NavBakeSettings {
  float cellSize = 0.2f;
  float cellHeight = 0.05f;
  float agentRadius = 0.4f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  float maxEdgeLength = 12.0f;
  float maxSimplificationError = 1.3f;  // cells
  float minRegionArea = 2.0f;           // square metres: smaller islands are dropped
  float mergeRegionArea = 8.0f;         // square metres: smaller regions join a neighbour
  float detailSampleDistance = 1.2f;
  float detailSampleMaxError = 0.1f;
};

// Triangles in world space, wound so that cross(b - a, c - a) points out of the surface.
struct NavBakeInput {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;  // three a triangle
  NavBakeSettings settings;
};

// A single grid of at most this many cells per side keeps the bake's memory bounded.
inline constexpr int kMaxNavBakeGridSide = 4096;

// Detour tile data for the input, or why there is none ("no walkable floor: ...", a Recast
// step that failed, geometry out of bounds).
Result<std::vector<uint8_t>> BakeNavMesh(const NavBakeInput& input);

// The static geometry of a node tree as bake input: every box and mesh collider on an active
// node without a moving rigid body. Colliders of agents (and their children) are left out, so a
// soldier standing in the level does not punch a hole in the mesh it is to walk on.
NavBakeInput CollectNavGeometry(const Scene& scene, NodeRef root);

// Bakes content/levels/<level>.json: builds the level into `scene`, collects its geometry and
// returns the navmesh file's bytes, tied to the level file by its checksum. Errors name the
// level file.
Result<std::string> BakeLevelNavMesh(Content& content, Scene& scene, const std::string& level,
                                     const NavBakeSettings& settings = {});

}  // namespace ink
