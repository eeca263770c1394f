// Level geometry made of boxes, baked with the real Recast pipeline, and a headless scene
// whose surface carries the result, for the navigation suites.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/navigation.h"
#include "platform/render/mesh.h"
#include "platform/scene/scene.h"
#include "tests/support/frame.h"

namespace ink::test {

// An axis-aligned box's twelve triangles, outward facing.
inline void AddBox(NavBakeInput& input, Vec3 center, Vec3 size) {
  static const Mesh box = MakeBoxMesh();
  auto base = uint32_t(input.vertices.size());
  for (const MeshVertex& v : box.vertices) input.vertices.push_back(center + v.position * size);
  for (uint32_t i : box.indices) input.indices.push_back(base + i);
}

// A floor whose top is at y = 0.
inline void AddFloor(NavBakeInput& input, Vec3 center, float width, float length) {
  AddBox(input, center + Vec3{0.0f, -0.25f, 0.0f}, {width, 0.5f, length});
}

// A wall standing on the floor; Contains looks at its footprint, shrunk by a positive margin
// and grown by a negative one.
struct WallBox {
  Vec3 center;
  Vec3 size;
  bool Contains(Vec3 p, float margin = 0.0f) const {
    Vec3 d = glm::abs(p - center) - size * 0.5f;
    return d.x < -margin && d.z < -margin;
  }
};

// A 20 x 20 floor with a 12 m wall across its middle, at z = 0 from x = -6 to 6.
inline NavBakeInput WalledFloor() {
  NavBakeInput input;
  AddFloor(input, {0.0f, 0.0f, 0.0f}, 20.0f, 20.0f);
  AddBox(input, {0.0f, 1.0f, 0.0f}, {12.0f, 2.0f, 0.5f});
  return input;
}
inline const WallBox kMiddleWall{{0.0f, 1.0f, 0.0f}, {12.0f, 2.0f, 0.5f}};

inline std::vector<uint8_t> BakeOrFail(const NavBakeInput& input) {
  Result<std::vector<uint8_t>> tile = BakeNavMesh(input);
  EXPECT_TRUE(tile.Ok()) << tile.Error();
  return tile ? tile.Value() : std::vector<uint8_t>{};
}

inline SceneOptions QuietScene() {
  SceneOptions options;
  options.logToStderr = false;
  return options;
}

class NavFixture : public ::testing::Test {
 protected:
  // A surface node carrying a navmesh baked from `input`.
  NavSurface& Surface(const NavBakeInput& input) {
    auto data = std::make_shared<NavMeshData>();
    data->tile = BakeOrFail(input);
    data->file = "test.navmesh";
    NodeRef node = scene.CreateNode("Surface");
    NavSurface& surface = scene.AddComponent<NavSurface>(node);
    EXPECT_TRUE(surface.SetData(data));
    return surface;
  }

  NavAgent& Agent(Vec3 position, const std::string& name = "Agent") {
    NodeRef node = scene.CreateNode(name);
    scene.Get(node)->SetPosition(position);
    return scene.AddComponent<NavAgent>(node);
  }

  Vec3 At(const NavAgent& agent) const { return agent.node().Position(); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) scene.Tick(kFrame);
  }

  Scene scene{QuietScene()};
  Navigation& navigation = Navigation::Of(scene);
};

}  // namespace ink::test
