// The Recast pipeline for one tile: rasterise, filter, erode by the agent's radius, split into
// regions, trace contours, build polygons and their height detail, then pack for Detour.
#include "platform/nav/nav_bake.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace ink {
namespace {

// Every walkable polygon gets this flag; Detour's default query filter only walks flagged ones.
constexpr unsigned short kWalkableFlag = 1;

// Recast reports why a step failed through its log; keep the errors for the message.
class BakeContext final : public rcContext {
 public:
  // Passing true switches on both logging and timers in rcContext; only the log is wanted here.
  BakeContext() : rcContext(true) { enableTimer(false); }
  std::string errors;

 protected:
  // Progress and warning messages are dropped; several errors from one step are joined with "; ".
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, size_t(len));
  }
};

// One deleter with an overload per Recast type, so each early return in the bake frees what was
// allocated up to then through the matching rcFree function.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

Failure StepFailed(const char* step, const BakeContext& ctx) {
  return Failure{std::string("Recast failed at ") + step +
                 (ctx.errors.empty() ? std::string() : ": " + ctx.errors)};
}

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads vertices as packed floats");

// The later steps index and divide by these values without checking them again, so this has to run
// first.
Result<void> CheckInput(const NavBakeInput& input) {
  if (input.indices.size() % 3 != 0) {
    return Failure{"the triangle list has " + std::to_string(input.indices.size()) +
                   " indices, not a multiple of 3"};
  }
  for (uint32_t i : input.indices) {
    if (i >= input.vertices.size()) {
      return Failure{"triangle index " + std::to_string(i) + " is past the " +
                     std::to_string(input.vertices.size()) + " vertices"};
    }
  }
  for (const Vec3& v : input.vertices) {
    // Every comparison with NaN is false, so NaN bounds would slip past the size limits in
    // BakeNavMesh.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      return Failure{"a vertex is not a finite number"};
    }
  }
  const NavBakeSettings& s = input.settings;
  // Written as a negated list of what must hold, so a NaN in one of these settings fails too.
  if (!(s.cellSize > 0.0f && s.cellHeight > 0.0f && s.agentHeight > 0.0f && s.agentRadius >= 0.0f &&
        s.agentMaxClimb >= 0.0f && s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f)) {
    return Failure{
        "bake settings out of range (cell sizes and agent height must be positive, "
        "the slope below 90 degrees)"};
  }
  return {};
}

// Converts the settings from metres to the grid's cells where Recast counts in cells. Needs at
// least one vertex, which BakeNavMesh ensures: it turns away an empty index list, and CheckInput
// has shown that each index has its vertex.
rcConfig MakeConfig(const NavBakeInput& input) {
  const NavBakeSettings& s = input.settings;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Rounding goes against the agent, so the mesh does not promise more room than there is:
  // clearance and radius go up, climb goes down. A radius of 0.5 m on 0.2 m cells is 2.5, so 3
  // cells; a climb of 0.42 m on 0.05 m cells is 8.4, so 8.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // Areas divide by the area of a cell, not its side: 2 square metres on 0.5 m cells is 2 / 0.25 =
  // 8 cells.
  cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = int(s.mergeRegionArea / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // Zero turns off Recast's extra height samples. A setting of 0.5 becomes 0, while 1.2 is passed
  // on in metres.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailSampleMaxError;
  rcCalcBounds(&input.vertices[0].x, int(input.vertices.size()), cfg.bmin, cfg.bmax);
  // Headroom above the highest surface, so a floor at the top still has its clearance.
  cfg.bmax[1] += s.agentHeight;
  return cfg;
}

// Rasterised solid, filtered down to spans an agent can stand on.
Result<RecastPtr<rcHeightfield>> Rasterise(BakeContext& ctx, const NavBakeInput& input,
                                           const rcConfig& cfg) {
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                     cfg.cs, cfg.ch)) {
    return StepFailed("rcCreateHeightfield", ctx);
  }
  const float* verts = &input.vertices[0].x;
  int nv = int(input.vertices.size());
  int nt = int(input.indices.size() / 3);
  // Recast takes signed indices, hence the copy.
  std::vector<int> tris(input.indices.begin(), input.indices.end());
  std::vector<unsigned char> areas(size_t(nt), RC_NULL_AREA);
  // Triangles start as unwalkable and only those facing up within the slope limit are marked. The
  // rest are still rasterised, so walls and ceilings take up space and block the agent.
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *solid,
                            cfg.walkableClimb)) {
    return StepFailed("rcRasterizeTriangles", ctx);
  }
  // This filter can make spans walkable again, so it runs before the ledge filter; the other way
  // round it could undo that filter's work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  return solid;
}

Result<RecastPtr<rcCompactHeightfield>> BuildRegions(BakeContext& ctx, rcHeightfield& solid,
                                                     const rcConfig& cfg) {
  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, solid, *chf)) {
    return StepFailed("rcBuildCompactHeightfield", ctx);
  }
  // Eroding before the regions are built pulls the mesh back from walls by the agent's radius, so
  // a path can treat the agent as a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
    return StepFailed("rcErodeWalkableArea", ctx);
  }
  // rcBuildRegions grows its regions from this distance field, so it must exist first.
  if (!rcBuildDistanceField(&ctx, *chf)) return StepFailed("rcBuildDistanceField", ctx);
  // The border size is 0 because the level is one tile with no neighbours to line up with.
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    return StepFailed("rcBuildRegions", ctx);
  }
  return chf;
}

Result<std::vector<uint8_t>> PackTile(BakeContext& ctx, rcPolyMesh& pmesh,
                                      const rcPolyMeshDetail& dmesh, const rcConfig& cfg,
                                      const NavBakeSettings& s) {
  // Polygons store 16-bit vertex indices and 0xffff marks an empty slot, so 65534 vertices pass
  // and 65535 fail.
  if (pmesh.nverts >= 0xffff) {
    return Failure{"the navmesh has " + std::to_string(pmesh.nverts) +
                   " vertices, more than one tile holds (65534)"};
  }
  // The polygon flags are still zero after rcBuildPolyMesh, and Detour's filter would skip every
  // polygon left that way.
  for (int i = 0; i < pmesh.npolys; ++i) {
    if (pmesh.areas[i] == RC_WALKABLE_AREA) pmesh.flags[i] = kWalkableFlag;
  }
  dtNavMeshCreateParams params{};
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = dmesh.meshes;
  params.detailVerts = dmesh.verts;
  params.detailVertsCount = dmesh.nverts;
  params.detailTris = dmesh.tris;
  params.detailTriCount = dmesh.ntris;
  // Detour wants these three in metres, so they come from the settings and not from the cell
  // counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh.bmin);
  rcVcopy(params.bmax, pmesh.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The bounding volume tree lets Detour find polygons near a point without testing the whole
  // tile.
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return StepFailed("dtCreateNavMeshData", ctx);
  // Detour allocated the buffer, so the bytes are copied out and the original goes back through
  // dtFree.
  std::vector<uint8_t> tile(data, data + size);
  dtFree(data);
  return tile;
}

}  // namespace

Result<std::vector<uint8_t>> BakeNavMesh(const NavBakeInput& input) {
  if (Result<void> ok = CheckInput(input); !ok) return Failure{ok.Error()};
  // Has to come before MakeConfig, which reads the first vertex.
  if (input.indices.empty()) return Failure{"no walkable floor: there is no static geometry"};

  rcConfig cfg = MakeConfig(input);
  // Checked in floats first: far-flung vertices would overflow the grid's integer sizes.
  if ((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs > float(kMaxNavBakeGridSide) ||
      (cfg.bmax[2] - cfg.bmin[2]) / cfg.cs > float(kMaxNavBakeGridSide) ||
      (cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > float(RC_SPAN_MAX_HEIGHT)) {
    // At the default 0.2 m cell, 4096 cells reach about 819 m a side. snprintf cuts the text to
    // the buffer if enormous spans print too many digits.
    char spans[160];
    std::snprintf(spans, sizeof spans,
                  "the level spans %.0f x %.0f x %.0f m, more than one navmesh tile covers at "
                  "this cell size (%d x %d cells across at most)",
                  cfg.bmax[0] - cfg.bmin[0], cfg.bmax[1] - cfg.bmin[1], cfg.bmax[2] - cfg.bmin[2],
                  kMaxNavBakeGridSide, kMaxNavBakeGridSide);
    return Failure{spans};
  }
  // Fills in the width and height that Rasterise needs; MakeConfig leaves them at zero.
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  BakeContext ctx;
  auto solid = Rasterise(ctx, input, cfg);
  if (!solid) return Failure{solid.Error()};
  auto chf = BuildRegions(ctx, *solid.Value(), cfg);
  if (!chf) return Failure{chf.Error()};
  // The compact field replaces the solid one from here on, so freeing it now lowers the peak
  // memory of the remaining steps.
  solid.Value().reset();

  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *chf.Value(), cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    return StepFailed("rcBuildContours", ctx);
  }
  RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
    return StepFailed("rcBuildPolyMesh", ctx);
  }
  // Caught here because dtCreateNavMeshData would refuse an empty mesh without giving a reason.
  if (pmesh->npolys == 0) {
    const NavBakeSettings& s = input.settings;
    char why[200];
    std::snprintf(why, sizeof why,
                  " triangles is floor an agent of radius %.2f m and height %.2f m can stand on "
                  "(a floor slopes less than %.0f degrees and is wider than the agent)",
                  s.agentRadius, s.agentHeight, s.agentMaxSlope);
    return Failure{"no walkable floor: none of the " + std::to_string(input.indices.size() / 3) +
                   why};
  }
  RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  // Samples floor heights from the compact field, which is why that one is kept alive after the
  // contours are traced.
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf.Value(), cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh)) {
    return StepFailed("rcBuildPolyMeshDetail", ctx);
  }
  return PackTile(ctx, *pmesh, *dmesh, cfg, input.settings);
}

}  // namespace ink
