// Triangle meshes on the CPU: what renderers draw, what mesh colliders collide with and what
// floor canvases map texture coordinates over. The built-in shapes are made procedurally and
// reached as "asset:box", "asset:sphere", ... of kind "mesh".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace ink {

struct MeshVertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec2 uv{0.0f};
};

struct Mesh {
  static constexpr std::string_view kAssetKind = "mesh";

  std::vector<MeshVertex> vertices;
  // Three a triangle, wound so that cross(b - a, c - a) points out of the surface.
  std::vector<uint32_t> indices;
  Vec3 boundsMin{0.0f};
  Vec3 boundsMax{0.0f};
  float boundsRadius = 0.0f;  // of the smallest sphere about the bounds' centre holding it all
  // A coarser version of the same shape, which the renderer draws instead while the mesh's
  // bounds cover fewer than `lowerDetailBelow` pixels across on the main camera (it may have a
  // coarser version of its own). Colliders and floor canvases always use this mesh.
  std::shared_ptr<const Mesh> lowerDetail;
  float lowerDetailBelow = 0.0f;

  size_t TriangleCount() const { return indices.size() / 3; }
  // Recomputes boundsMin, boundsMax and boundsRadius from the vertices.
  void ComputeBounds();
};

// Unit shapes centred on the origin (the plane and quad lie at y = 0 and z = 0 and face +y
// and -z, the camera's usual view of them). Texture coordinates run 0..1 over each face, so a
// floor plane's (0,0) is its -x/-z corner and (1,1) its +x/+z corner.
Mesh MakeBoxMesh();                                     // 1 x 1 x 1
Mesh MakeSphereMesh(int slices = 24, int stacks = 16);  // diameter 1
Mesh MakeCapsuleMesh(int slices = 16, int stacks = 8);  // height 2, radius 0.5, along y
Mesh MakeCylinderMesh(int slices = 24);                 // height 2, radius 0.5, along y
Mesh MakePlaneMesh(int cells = 10);                     // 10 x 10 in x/z, facing +y
Mesh MakeQuadMesh();                                    // 1 x 1 in x/y, facing -z

// The built-in mesh of that name ("box", "sphere", "capsule", "cylinder", "plane", "quad"),
// shared; null for any other name. The round ones come with three coarser versions for when
// they are small on screen.
std::shared_ptr<const Mesh> BuiltinMesh(std::string_view name);

}  // namespace ink
