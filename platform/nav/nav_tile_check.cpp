// Each check reads only what the ones before it have vouched for: the header, then the counts
// the layout is computed from, then the arrays at their offsets.
#include "platform/nav/nav_tile_check.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace ink {
namespace {

template <class T>
const T* At(const uint8_t* data, size_t offset) {
  return reinterpret_cast<const T*>(data + offset);
}

// The tile's arrays in the order Detour lays them out after the header.
enum TileArray : size_t {
  kHeader,
  kVerts,
  kPolys,
  kLinks,
  kDetailMeshes,
  kDetailVerts,
  kDetailTris,
  kBvNodes,
  kArrayCount
};

// Where each array starts; Detour aligns each to 4 bytes.
struct TileLayout {
  size_t offsets[kArrayCount];
  size_t total = 0;
};

Result<const dtMeshHeader*> CheckHeader(const std::vector<uint8_t>& tile) {
  if (tile.size() < sizeof(dtMeshHeader)) return Failure{"too short for a Detour tile"};
  if (reinterpret_cast<uintptr_t>(tile.data()) % alignof(dtMeshHeader) != 0) {
    return Failure{"tile data is not aligned"};
  }
  const auto* h = At<dtMeshHeader>(tile.data(), 0);
  if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION) {
    return Failure{"not Detour tile data of version " + std::to_string(DT_NAVMESH_VERSION)};
  }
  return h;
}

Result<void> CheckCounts(const dtMeshHeader& h) {
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  for (int c : counts) {
    if (c < 0 || c > (1 << 20)) return Failure{"tile counts out of range"};
  }
  // Detour threads its free list of links through the last one, so there must be one.
  if (h.offMeshConCount != 0 || h.polyCount == 0 || h.maxLinkCount == 0 ||
      h.detailMeshCount != h.polyCount) {
    return Failure{"tile has an unexpected shape"};
  }
  return {};
}

TileLayout LayOut(const dtMeshHeader& h) {
  const size_t sizes[kArrayCount] = {
      size_t(dtAlign4(sizeof(dtMeshHeader))),
      size_t(dtAlign4(int(sizeof(float) * 3 * h.vertCount))),
      size_t(dtAlign4(int(sizeof(dtPoly) * h.polyCount))),
      size_t(dtAlign4(int(sizeof(dtLink) * h.maxLinkCount))),
      size_t(dtAlign4(int(sizeof(dtPolyDetail) * h.detailMeshCount))),
      size_t(dtAlign4(int(sizeof(float) * 3 * h.detailVertCount))),
      size_t(dtAlign4(h.detailTriCount * 4)),
      size_t(dtAlign4(int(sizeof(dtBVNode) * h.bvNodeCount)))};
  TileLayout layout;
  for (size_t i = 0; i < kArrayCount; ++i) {
    layout.offsets[i] = layout.total;
    layout.total += sizes[i];
  }
  return layout;
}

// Detour divides by the tile's width and depth, and its crowd works in floats that lose all
// precision far from the origin: a level is never near this wide.
constexpr float kMaxCoordinate = 1.0e5f;

Result<void> CheckBounds(const dtMeshHeader& h) {
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(h.bmin[a]) || !std::isfinite(h.bmax[a]) || h.bmin[a] > h.bmax[a] ||
        (a != 1 && h.bmin[a] == h.bmax[a]) || std::abs(h.bmin[a]) > kMaxCoordinate ||
        std::abs(h.bmax[a]) > kMaxCoordinate) {
      return Failure{"tile bounds are empty, not finite or too large"};
    }
  }
  return {};
}

Result<void> CheckPolygon(const dtMeshHeader& h, const dtPoly& poly, int p) {
  if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount < 3 ||
      poly.vertCount > DT_VERTS_PER_POLYGON) {
    return Failure{"polygon " + std::to_string(p) + " is malformed"};
  }
  for (int v = 0; v < poly.vertCount; ++v) {
    unsigned short nei = poly.neis[v];
    bool neighbourOk = (nei & DT_EXT_LINK) || nei == 0 || int(nei) - 1 < h.polyCount;
    if (poly.verts[v] >= h.vertCount || !neighbourOk) {
      return Failure{"polygon " + std::to_string(p) + " points outside the tile"};
    }
  }
  return {};
}

// The polygon's height detail: its vertices and triangles inside the detail arrays, at least
// one triangle, and at least one triangle edge on the polygon's boundary: Detour's nearest
// point on a polygon walks those edges and reads through a null pointer when there are none.
Result<void> CheckDetail(const dtMeshHeader& h, const dtPoly& poly, const dtPolyDetail& d,
                         const uint8_t* tris, int p) {
  auto refuse = [p] {
    return Failure{"height detail of polygon " + std::to_string(p) + " is out of range"};
  };
  if (d.triCount == 0 || uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
      uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount)) {
    return refuse();
  }
  bool boundary = false;
  for (int t = 0; t < d.triCount; ++t) {
    const uint8_t* tri = tris + (size_t(d.triBase) + size_t(t)) * 4;
    for (int k = 0; k < 3; ++k) {
      if (tri[k] >= poly.vertCount + d.vertCount) return refuse();
      boundary = boundary || (tri[3] >> (k * 2) & DT_DETAIL_EDGE_BOUNDARY) != 0;
    }
  }
  if (!boundary) {
    return Failure{"height detail of polygon " + std::to_string(p) + " has no boundary edge"};
  }
  return {};
}

// Every inner edge leads to a neighbour that has the same edge, the other way round, and leads
// back. Detour walks a ray from polygon to polygon through these links and stops only when it
// leaves the mesh: a link to a polygon that is not across the edge can send it round in a
// circle for ever.
Result<void> CheckNeighbours(const dtPoly* polys, int p) {
  const dtPoly& poly = polys[p];
  for (int v = 0; v < poly.vertCount; ++v) {
    unsigned short nei = poly.neis[v];
    if (nei == 0 || (nei & DT_EXT_LINK)) continue;
    const dtPoly& other = polys[nei - 1];
    unsigned short a = poly.verts[v];
    unsigned short b = poly.verts[(v + 1) % poly.vertCount];
    bool back = false;
    for (int w = 0; w < other.vertCount && !back; ++w) {
      back = other.neis[w] == p + 1 && other.verts[w] == b &&
             other.verts[(w + 1) % other.vertCount] == a;
    }
    if (!back) {
      return Failure{"polygon " + std::to_string(p) + " links to a polygon across no shared edge"};
    }
  }
  return {};
}

// Seen from above, the polygon is convex and turns the way baked polygons turn (a straight run
// of edges allowed): Detour clips a ray against it as a convex shape, and a ray clipped
// against a polygon turned the other way, or folded, can step back into the one it came from.
Result<void> CheckConvex(const float* verts, const dtPoly& poly, int p) {
  for (int v = 0; v < poly.vertCount; ++v) {
    const float* a = verts + ptrdiff_t(3) * poly.verts[v];
    const float* b = verts + ptrdiff_t(3) * poly.verts[(v + 1) % poly.vertCount];
    const float* c = verts + ptrdiff_t(3) * poly.verts[(v + 2) % poly.vertCount];
    if (dtTriArea2D(a, b, c) < 0.0f) {
      return Failure{"polygon " + std::to_string(p) + " is not convex"};
    }
  }
  return {};
}

Result<void> CheckPolygons(const dtMeshHeader& h, const uint8_t* data, const TileLayout& layout) {
  const auto* verts = At<float>(data, layout.offsets[kVerts]);
  const auto* polys = At<dtPoly>(data, layout.offsets[kPolys]);
  const auto* details = At<dtPolyDetail>(data, layout.offsets[kDetailMeshes]);
  const auto* tris = At<uint8_t>(data, layout.offsets[kDetailTris]);
  for (int p = 0; p < h.polyCount; ++p) {
    if (Result<void> ok = CheckPolygon(h, polys[p], p); !ok) return ok;
    if (Result<void> ok = CheckDetail(h, polys[p], details[p], tris, p); !ok) return ok;
  }
  // Only once every polygon's own fields are known to be in range.
  for (int p = 0; p < h.polyCount; ++p) {
    if (Result<void> ok = CheckNeighbours(polys, p); !ok) return ok;
    if (Result<void> ok = CheckConvex(verts, polys[p], p); !ok) return ok;
  }
  return {};
}

Result<void> CheckBvTree(const dtMeshHeader& h, const uint8_t* data, const TileLayout& layout) {
  const auto* nodes = At<dtBVNode>(data, layout.offsets[kBvNodes]);
  for (int n = 0; n < h.bvNodeCount; ++n) {
    // A negative index is the distance to skip past the node's subtree.
    int64_t i = nodes[n].i;
    if (i >= 0 ? i >= h.polyCount : int64_t(n) - i > h.bvNodeCount) {
      return Failure{"bounding volume tree is out of range"};
    }
  }
  // Queries quantise points into 16 bits with this factor.
  float widest = std::max({h.bmax[0] - h.bmin[0], h.bmax[1] - h.bmin[1], h.bmax[2] - h.bmin[2]});
  if (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0.0f && h.bvQuantFactor * widest <= float(0xffff))) {
    return Failure{"bounding volume tree is out of range"};
  }
  return {};
}

// Every vertex lies inside the tile's bounds, give or take a margin for the height detail.
Result<void> CheckVertices(const dtMeshHeader& h, const uint8_t* data, const TileLayout& layout) {
  float margin =
      1.0f + 0.1f * std::max({h.bmax[0] - h.bmin[0], h.bmax[1] - h.bmin[1], h.bmax[2] - h.bmin[2]});
  auto inside = [&](const float* v) {
    for (int a = 0; a < 3; ++a) {
      if (!(v[a] >= h.bmin[a] - margin && v[a] <= h.bmax[a] + margin)) return false;
    }
    return true;
  };
  auto allInside = [&](const float* verts, int count) {
    for (int i = 0; i < count; ++i) {
      if (!inside(verts + ptrdiff_t(3) * i)) return false;
    }
    return true;
  };
  if (!allInside(At<float>(data, layout.offsets[kVerts]), h.vertCount) ||
      !allInside(At<float>(data, layout.offsets[kDetailVerts]), h.detailVertCount)) {
    return Failure{"a vertex lies outside the tile's bounds"};
  }
  return {};
}

}  // namespace

Result<void> CheckTile(const std::vector<uint8_t>& tile) {
  Result<const dtMeshHeader*> header = CheckHeader(tile);
  if (!header) return Failure{header.Error()};
  const dtMeshHeader& h = *header.Value();
  if (Result<void> ok = CheckCounts(h); !ok) return ok;
  const TileLayout layout = LayOut(h);
  if (layout.total != tile.size()) return Failure{"tile layout does not match its size"};
  if (Result<void> ok = CheckBounds(h); !ok) return ok;
  if (Result<void> ok = CheckPolygons(h, tile.data(), layout); !ok) return ok;
  if (Result<void> ok = CheckBvTree(h, tile.data(), layout); !ok) return ok;
  return CheckVertices(h, tile.data(), layout);
}

}  // namespace ink
