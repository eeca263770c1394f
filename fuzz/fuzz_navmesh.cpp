// Navmesh files from any bytes. The bytes are read as a whole file (our header first), and
// then as a tile with a correct header around it, as someone forging a file would write it:
// the checksums are no defence, only the tile check is. A tile the check lets through must
// be safe for Detour: queries on it and a few crowd steps with agents walking across it.
#include <DetourNavMesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "fuzz/fuzz_support.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/navigation.h"
#include "platform/scene/scene.h"

namespace {

using ink::Vec3;

constexpr uint64_t kLevelChecksum = 0x1e7e1;
constexpr int kCrowdFrames = 8;

// The tile's bounds as its header gives them, kept finite so that the points made from them
// stay numbers; the origin's unit box when the data is too short to have a header.
std::array<Vec3, 2> Bounds(std::span<const uint8_t> tile) {
  dtMeshHeader header{};
  if (tile.size() >= sizeof header) std::memcpy(&header, tile.data(), sizeof header);
  std::array<Vec3, 2> box{Vec3{-1.0f}, Vec3{1.0f}};
  for (int axis = 0; axis < 3; ++axis) {
    float lo = header.bmin[axis], hi = header.bmax[axis];
    if (std::isfinite(lo) && std::isfinite(hi) && lo <= hi) {
      box[0][axis] = std::clamp(lo, -1e6f, 1e6f);
      box[1][axis] = std::clamp(hi, -1e6f, 1e6f);
    }
  }
  return box;
}

// A point of the box at fractions (fx, fy, fz) of its size.
Vec3 At(const std::array<Vec3, 2>& box, float fx, float fy, float fz) {
  return box[0] + (box[1] - box[0]) * Vec3{fx, fy, fz};
}

void WalkTheCrowd(ink::Scene& scene, const std::array<Vec3, 2>& box) {
  ink::Navigation& navigation = ink::Navigation::Of(scene);
  const Vec3 points[] = {At(box, 0.5f, 0.5f, 0.5f), At(box, 0.1f, 0.5f, 0.1f),
                         At(box, 0.9f, 0.5f, 0.9f), At(box, 0.1f, 0.5f, 0.9f),
                         At(box, 0.9f, 0.0f, 0.1f)};
  for (const Vec3& p : points) navigation.NearestPoint(p);
  navigation.NearestPoint(points[0], (box[1] - box[0]) * 0.5f + Vec3{1.0f});
  navigation.FindPath(points[1], points[2]);
  navigation.FindPath(points[3], points[4]);
  for (size_t i = 0; i < std::size(points); ++i) {
    ink::NodeRef node = scene.CreateNode("Agent");
    scene.Get(node)->SetPosition(points[i]);
    auto& agent = scene.AddComponent<ink::NavAgent>(node);
    agent.SetDestination(points[(i + 2) % std::size(points)]);
  }
  for (int frame = 0; frame < kCrowdFrames; ++frame) scene.Tick(1.0f / 60.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ink;
  std::span<const uint8_t> bytes(data, size);
  (void)DecodeNavMeshFile(fuzz::Text(data, size), kLevelChecksum, "found.navmesh");

  if (size > kMaxNavMeshTileBytes) return 0;
  Result<NavMeshData> forged =
      DecodeNavMeshFile(EncodeNavMeshFile(bytes, kLevelChecksum), kLevelChecksum, "forged.navmesh");
  if (!forged) __builtin_trap();  // a header written by the encoder always decodes
  Scene scene({.logToStderr = false});
  NodeRef node = scene.CreateNode("Surface");
  auto& surface = scene.AddComponent<NavSurface>(node);
  if (!surface.SetData(std::make_shared<NavMeshData>(std::move(forged.Value()))) ||
      !surface.IsLoaded()) {
    return 0;
  }
  WalkTheCrowd(scene, Bounds(bytes));
  return 0;
}
