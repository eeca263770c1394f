/*
 * Checks the built-in shapes as plain data, with no renderer. One test looks each shape up by
 * name, compares its bounds, then walks its chain of coarser versions, passing every mesh it meets
 * to the shared winding check. The other builds the plane and the box directly and ties the
 * texture coordinates of their top faces to position.
 */
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace ink {
namespace {

// Every triangle faces the way its vertices' normals say: cross(b - a, c - a) points out.
void ExpectOutwardWinding(const Mesh& mesh, const std::string& name) {
  // Whole triangles only, so that i + 1 and i + 2 below stay inside the index list.
  ASSERT_EQ(mesh.indices.size() % 3, 0u) << name;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    const MeshVertex& a = mesh.vertices.at(mesh.indices[i]);
    const MeshVertex& b = mesh.vertices.at(mesh.indices[i + 1]);
    const MeshVertex& c = mesh.vertices.at(mesh.indices[i + 2]);
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(face) < 1e-7f) continue;  // degenerate at a pole
    // Only the sign counts, so neither vector is normalised; summing three normals lets corners of
    // a curved surface differ.
    EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f)
        << name << " triangle " << i / 3;
  }
}

TEST(MeshTest, BuiltinShapesHaveTheirSizeAndFaceOutwards) {
  struct Case {
    const char* name;
    Vec3 min, max;
  } cases[] = {
      {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {"cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {"plane", {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
      {"quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    auto mesh = BuiltinMesh(c.name);
    ASSERT_TRUE(mesh) << c.name;
    EXPECT_GT(mesh->TriangleCount(), 0u) << c.name;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(mesh->boundsMin[axis], c.min[axis], 1e-4f) << c.name << " axis " << axis;
      EXPECT_NEAR(mesh->boundsMax[axis], c.max[axis], 1e-4f) << c.name << " axis " << axis;
    }
    ExpectOutwardWinding(*mesh, c.name);
    // Coarser versions, for ever smaller sizes on screen, have ever fewer triangles and keep
    // within the shape's outline.
    for (const Mesh* finer = mesh.get(); finer->lowerDetail; finer = finer->lowerDetail.get()) {
      const Mesh& coarser = *finer->lowerDetail;
      std::string name = std::string(c.name) + " below " + std::to_string(finer->lowerDetailBelow);
      EXPECT_LT(coarser.TriangleCount(), finer->TriangleCount()) << name;
      // The last version has no successor, so its threshold is not compared.
      if (coarser.lowerDetail) {
        EXPECT_LT(coarser.lowerDetailBelow, finer->lowerDetailBelow) << name;
      }
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(coarser.boundsMin[axis], c.min[axis] - 1e-4f) << name;
        EXPECT_LE(coarser.boundsMax[axis], c.max[axis] + 1e-4f) << name;
        // Fewer segments may cut into the outline, but not by much: a capsule 2 high must stay
        // over 1.7. The comparison is strict, so a shape flat along an axis passes only without
        // coarser versions.
        EXPECT_GT(coarser.boundsMax[axis] - coarser.boundsMin[axis],
                  0.85f * (c.max[axis] - c.min[axis]))
            << name;
      }
      ExpectOutwardWinding(coarser, name);
    }
  }
  EXPECT_FALSE(BuiltinMesh("teapot"));
}

TEST(MeshTest, FloorTextureCoordinatesRunFromTheMinusCornerToThePlusCorner) {
  for (const Mesh& mesh : {MakePlaneMesh(), MakeBoxMesh()}) {
    for (const MeshVertex& v : mesh.vertices) {
      if (v.normal != Vec3(0, 1, 0)) continue;  // the top face only
      // The plane's height is 0, so only x and z are divided by.
      Vec3 size = mesh.boundsMax - mesh.boundsMin;
      EXPECT_NEAR(v.uv.x, (v.position.x - mesh.boundsMin.x) / size.x, 1e-5f);
      EXPECT_NEAR(v.uv.y, (v.position.z - mesh.boundsMin.z) / size.z, 1e-5f);
    }
  }
}

}  // namespace
}  // namespace ink
