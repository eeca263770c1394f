/*
 * Builds the built-in shapes as indexed triangles and measures their bounds. The Make functions
 * append pieces through helpers for quads, grids, surfaces of revolution and discs; indices count
 * on from the vertices already in the mesh, so one mesh can take several pieces. Bounds come last,
 * once the vertices are in place. BuiltinMesh picks a shape by name and chains coarser versions
 * behind the round ones.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <numbers>

namespace ink {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Adds the quad a-b-c-d, corners in order around the face; triangles wound so that
// cross(b - a, c - a) points along `normal`.
void AddQuad(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Vec2 uvA, Vec2 uvC) {
  uint32_t base = uint32_t(mesh.vertices.size());
  mesh.vertices.push_back({a, normal, uvA});
  mesh.vertices.push_back({b, normal, {uvC.x, uvA.y}});
  mesh.vertices.push_back({c, normal, uvC});
  mesh.vertices.push_back({d, normal, {uvA.x, uvC.y}});
  // The corners a-b-c run opposite to the winding wanted, so the triangles are a-c-b and a-d-c. On
  // the box's top face cross(c - a, b - a) = cross((1,0,1), (1,0,0)) = (0,1,0), its normal.
  for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) mesh.indices.push_back(base + i);
}

// Triangles of a (slices+1) x (rows+1) vertex grid laid out row by row.
void AddGridIndices(Mesh& mesh, uint32_t base, int slices, int rows, bool flip) {
  uint32_t stride = uint32_t(slices + 1);
  for (int r = 0; r < rows; ++r) {
    for (int s = 0; s < slices; ++s) {
      uint32_t i0 = base + uint32_t(r) * stride + uint32_t(s), i1 = i0 + 1;
      uint32_t i2 = i0 + stride, i3 = i2 + 1;
      // The right winding depends on how the grid runs: around and up for a revolution, +x and +z
      // for the plane, whose triangles would face down without the flip.
      if (flip) {
        mesh.indices.insert(mesh.indices.end(), {i0, i3, i1, i0, i2, i3});
      } else {
        mesh.indices.insert(mesh.indices.end(), {i0, i1, i3, i0, i3, i2});
      }
    }
  }
}

// A surface of revolution around y: `profile(t)` gives (radius, y) for t in 0..1 from the
// bottom to the top, `normalAt(t, dir)` its outward normal for the horizontal direction dir.
template <class Profile, class Normal>
void AddRevolution(Mesh& mesh, int slices, int rows, Profile profile, Normal normalAt) {
  uint32_t base = uint32_t(mesh.vertices.size());
  for (int r = 0; r <= rows; ++r) {
    float t = float(r) / float(rows);
    Vec2 ry = profile(t);
    // The last column repeats the first one's positions with u = 1 instead of 0; sharing those
    // vertices would squeeze the texture backwards into the last slice.
    for (int s = 0; s <= slices; ++s) {
      float u = float(s) / float(slices), angle = u * 2.0f * kPi;
      Vec3 dir{std::sin(angle), 0.0f, std::cos(angle)};
      mesh.vertices.push_back({{dir.x * ry.x, ry.y, dir.z * ry.x}, normalAt(t, dir), {u, t}});
    }
  }
  AddGridIndices(mesh, base, slices, rows, false);
}

// A fan around a centre vertex. The rim vertices are the disc's own, so a cap keeps its flat
// normal instead of sharing the side's.
void AddDisc(Mesh& mesh, int slices, float y, float radius, bool up) {
  uint32_t centre = uint32_t(mesh.vertices.size());
  Vec3 normal{0.0f, up ? 1.0f : -1.0f, 0.0f};
  mesh.vertices.push_back({{0.0f, y, 0.0f}, normal, {0.5f, 0.5f}});
  for (int s = 0; s <= slices; ++s) {
    float angle = float(s) / float(slices) * 2.0f * kPi;
    Vec3 dir{std::sin(angle), 0.0f, std::cos(angle)};
    mesh.vertices.push_back(
        {{dir.x * radius, y, dir.z * radius}, normal, {0.5f + dir.x * 0.5f, 0.5f + dir.z * 0.5f}});
  }
  for (int s = 0; s < slices; ++s) {
    uint32_t a = centre + 1 + uint32_t(s), b = a + 1;
    if (up) {
      mesh.indices.insert(mesh.indices.end(), {centre, a, b});
    } else {
      mesh.indices.insert(mesh.indices.end(), {centre, b, a});
    }
  }
}

}  // namespace

// The sphere is centred on the box, so it needs a second pass once both corners are final. For the
// unit box the farthest squared distance is 3 * 0.25 = 0.75, a radius of about 0.866. A mesh
// without vertices gets zeros.
void Mesh::ComputeBounds() {
  boundsMin = boundsMax = Vec3(0.0f);
  boundsRadius = 0.0f;
  if (vertices.empty()) return;
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
  Vec3 centre = (boundsMin + boundsMax) * 0.5f;
  float squared = 0.0f;
  for (const MeshVertex& v : vertices)
    squared = std::max(squared, glm::dot(v.position - centre, v.position - centre));
  boundsRadius = std::sqrt(squared);
}

Mesh MakeBoxMesh() {
  Mesh m;
  const float h = 0.5f;
  // Each face: corners counter-clockwise seen from outside, uv (0,0) at the first corner.
  // The top face maps u to +x and v to +z, as the plane does.
  AddQuad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0}, {0, 0}, {1, 1});
  AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0}, {0, 0}, {1, 1});
  AddQuad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0}, {0, 0}, {1, 1});
  AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0}, {0, 0}, {1, 1});
  AddQuad(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1}, {0, 0}, {1, 1});
  AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1}, {0, 0}, {1, 1});
  m.ComputeBounds();
  return m;
}

Mesh MakeSphereMesh(int slices, int stacks) {
  slices = std::max(slices, 3);
  // With a single stack both rings would lie at the poles and leave no surface.
  stacks = std::max(stacks, 2);
  Mesh m;
  AddRevolution(
      m, slices, stacks,
      [](float t) {
        // Latitude from -90 to 90 degrees: t = 0.25 gives -45 degrees, so radius 0.354 and y =
        // -0.354.
        float phi = (t - 0.5f) * kPi;
        return Vec2{0.5f * std::cos(phi), 0.5f * std::sin(phi)};
      },
      [](float t, Vec3 dir) {
        float phi = (t - 0.5f) * kPi;
        return Vec3{dir.x * std::cos(phi), std::sin(phi), dir.z * std::cos(phi)};
      });
  m.ComputeBounds();
  return m;
}

Mesh MakeCapsuleMesh(int slices, int stacks) {
  slices = std::max(slices, 3);
  stacks = std::max(stacks, 2);
  Mesh m;
  // Bottom hemisphere, then the cylinder between y = -0.5 and 0.5, then the top hemisphere,
  // as one revolution: t in 0..1 spans the three pieces by arc length.
  const float r = 0.5f, halfBody = 0.5f;
  // cap is about 0.785 and total 2.571. The default 8 stacks make 18 rows of 0.143, so the seam at
  // 0.785 falls between ring 5 (0.714) and ring 6 (0.857): rings need not lie on the seams.
  const float cap = 0.5f * kPi * r, body = 2.0f * halfBody, total = 2.0f * cap + body;
  // Serves both callbacks, so that position and normal agree on the piece s falls in. The position
  // is (radius, y, 0) and does not depend on dir.
  auto at = [=](float t, Vec3 dir, bool normal) {
    float s = t * total;
    float radius, y;
    Vec3 n;
    if (s < cap) {
      float phi = -0.5f * kPi + s / r;
      radius = r * std::cos(phi);
      y = -halfBody + r * std::sin(phi);
      n = {dir.x * std::cos(phi), std::sin(phi), dir.z * std::cos(phi)};
    } else if (s <= cap + body) {
      radius = r;
      y = -halfBody + (s - cap);
      n = dir;
    } else {
      float phi = (s - cap - body) / r;
      radius = r * std::cos(phi);
      y = halfBody + r * std::sin(phi);
      n = {dir.x * std::cos(phi), std::sin(phi), dir.z * std::cos(phi)};
    }
    return normal ? n : Vec3{radius, y, 0.0f};
  };
  AddRevolution(
      m, slices, stacks * 2 + 2,
      [&](float t) {
        Vec3 p = at(t, {1, 0, 0}, false);
        return Vec2{p.x, p.y};
      },
      [&](float t, Vec3 dir) { return at(t, dir, true); });
  m.ComputeBounds();
  return m;
}

Mesh MakeCylinderMesh(int slices) {
  slices = std::max(slices, 3);
  Mesh m;
  // One row is enough for a straight side. With 24 slices the side has 50 vertices and each disc
  // 26, 102 in all.
  AddRevolution(
      m, slices, 1,
      [](float t) {
        return Vec2{0.5f, -1.0f + 2.0f * t};
      },
      [](float, Vec3 dir) { return dir; });
  AddDisc(m, slices, 1.0f, 0.5f, true);
  AddDisc(m, slices, -1.0f, 0.5f, false);
  m.ComputeBounds();
  return m;
}

Mesh MakePlaneMesh(int cells) {
  cells = std::max(cells, 1);
  Mesh m;
  // Rows run along +x and follow one another along +z, the layout AddGridIndices expects; 10 cells
  // give 121 vertices one unit apart and 200 triangles.
  for (int zi = 0; zi <= cells; ++zi) {
    for (int xi = 0; xi <= cells; ++xi) {
      float u = float(xi) / float(cells), v = float(zi) / float(cells);
      m.vertices.push_back({{-5.0f + 10.0f * u, 0.0f, -5.0f + 10.0f * v}, {0, 1, 0}, {u, v}});
    }
  }
  AddGridIndices(m, 0, cells, cells, true);
  m.ComputeBounds();
  return m;
}

Mesh MakeQuadMesh() {
  Mesh m;
  AddQuad(m, {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f},
          {0, 0, -1}, {0, 0}, {1, 1});
  m.ComputeBounds();
  return m;
}

namespace {

// Each version of a round shape is drawn while the shape is at least `from` pixels across, so
// its flat sides stay within about a pixel and a half of the true outline.
struct Detail {
  float from;
  Mesh (*make)();
};

// Works from the coarsest up, because each mesh must take its lower version before it is handed on
// as const. For the sphere, 24 x 16 gives way below 100 pixels, 12 x 8 below 32 and 8 x 5 below
// 12; 6 x 4 has no successor. The list must therefore run from finest to coarsest.
std::shared_ptr<const Mesh> WithLowerDetail(std::initializer_list<Detail> finestFirst) {
  std::shared_ptr<const Mesh> coarser;
  for (auto it = std::rbegin(finestFirst); it != std::rend(finestFirst); ++it) {
    auto mesh = std::make_shared<Mesh>(it->make());
    if (coarser) mesh->lowerDetailBelow = it->from;
    mesh->lowerDetail = std::move(coarser);
    coarser = std::move(mesh);
  }
  return coarser;
}

}  // namespace

// Builds anew on every call and keeps nothing, so one copy is shared only by passing the returned
// pointer on.
std::shared_ptr<const Mesh> BuiltinMesh(std::string_view name) {
  if (name == "sphere") {
    return WithLowerDetail({{100.0f, [] { return MakeSphereMesh(); }},
                            {32.0f, [] { return MakeSphereMesh(12, 8); }},
                            {12.0f, [] { return MakeSphereMesh(8, 5); }},
                            {0.0f, [] { return MakeSphereMesh(6, 4); }}});
  }
  if (name == "capsule") {
    return WithLowerDetail({{100.0f, [] { return MakeCapsuleMesh(); }},
                            {32.0f, [] { return MakeCapsuleMesh(12, 3); }},
                            {12.0f, [] { return MakeCapsuleMesh(8, 2); }},
                            {0.0f, [] { return MakeCapsuleMesh(6, 1); }}});
  }
  if (name == "cylinder") {
    return WithLowerDetail({{100.0f, [] { return MakeCylinderMesh(); }},
                            {32.0f, [] { return MakeCylinderMesh(12); }},
                            {12.0f, [] { return MakeCylinderMesh(8); }},
                            {0.0f, [] { return MakeCylinderMesh(6); }}});
  }
  // The lambdas supply the default arguments, which a function pointer cannot carry.
  static const std::pair<std::string_view, Mesh (*)()> kBuiltins[] = {
      {"box", [] { return MakeBoxMesh(); }},
      {"plane", [] { return MakePlaneMesh(); }},
      {"quad", [] { return MakeQuadMesh(); }},
  };
  for (auto& [builtinName, make] : kBuiltins) {
    if (builtinName == name) return std::make_shared<const Mesh>(make());
  }
  return nullptr;
}

}  // namespace ink
