// Physics components written in content files: a floor with a mesh collider and a small
// ragdoll with bodies, capsules and a joint load through the real loader, collide and join
// once built; a bad field says which one.
#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/platform_components.h"
#include "platform/scene/node.h"
#include "platform/scene/time.h"
#include "tests/platform/content/content_fixture.h"

namespace ink::test {
namespace {

class PhysicsContent : public ContentFixture {
 protected:
  PhysicsContent() {
    RegisterPlatformComponents(registry);
    RegisterPlatformAssets(content);
  }
};

constexpr const char* kYard = R"({
  "name": "Yard",
  "children": [
    {"name": "Floor", "tag": "Ground", "layer": 10,
     "components": [{"type": "MeshCollider", "mesh": "asset:plane"}]},
    {"name": "Pelvis", "id": "pelvis", "position": [0, 2, 0], "layer": 11,
     "components": [
       {"type": "RigidBody", "id": "pelvisBody", "mass": 3, "drag": 0.1},
       {"type": "CapsuleCollider", "radius": 0.2, "height": 0.8, "direction": 0}],
     "children": [
       {"name": "Thigh", "position": [0, -0.6, 0], "layer": 11,
        "components": [
          {"type": "RigidBody", "mass": 1.5},
          {"type": "CapsuleCollider", "radius": 0.1, "height": 0.6},
          {"type": "ConeTwistJoint", "connectedBody": "#pelvisBody", "anchor": [0, 0.3, 0],
           "axis": [0, -1, 0], "swingSpan1": 20, "swingSpan2": 20, "twistSpan": 5}]}]}]
})";

TEST_F(PhysicsContent, AFloorAndARagdollFromAFileCollideAndJoin) {
  Write("yard.json", kYard);
  Asset<Template> yard = Load("yard");
  ASSERT_TRUE(yard);
  NodeRef root = Instantiate(scene, *yard);
  auto* thigh = At<ConeTwistJoint>(root, "Pelvis/Thigh");
  auto* pelvis = At<RigidBody>(root, "Pelvis");
  ASSERT_TRUE(thigh && pelvis);
  EXPECT_EQ(thigh->connectedBody, Scene::RefTo(*pelvis));
  EXPECT_FLOAT_EQ(pelvis->mass, 3.0f);
  EXPECT_TRUE(thigh->IsConnected());

  // A nudge, or the two bones would land upright and stand balanced.
  pelvis->AddForce({0.0f, 0.0f, 2.0f}, ForceMode::Impulse);
  for (int i = 0; i < 150; ++i) scene.Tick(Time::kFixedDeltaTime);
  // Fallen onto the floor and lying there, still in one piece.
  Node& pelvisNode = *scene.Get(scene.Get(root)->Find("Pelvis"));
  EXPECT_LT(pelvisNode.Position().y, 0.5f);
  EXPECT_GT(pelvisNode.Position().y, 0.0f);
  EXPECT_TRUE(thigh->IsConnected());

  auto hit = Physics::Of(scene).Raycast({1.0f, 5.0f, 1.0f}, {0.0f, -1.0f, 0.0f},
                                        Physics::kUnlimited, 1u << 10);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(scene.Get(hit->node)->CompareTag("Ground"));
  EXPECT_NEAR(hit->textureCoord.x, 0.6f, 1e-3f);
}

TEST_F(PhysicsContent, AnAxisOutOfRangeIsALoadErrorNamingTheField) {
  Write("bad.json", R"({"name": "Bone",
    "components": [{"type": "CapsuleCollider", "direction": 3}]})");
  Result<Asset<Template>> loaded = content.LoadTemplate("bad");
  ASSERT_FALSE(loaded.Ok());
  EXPECT_NE(loaded.Error().find("CapsuleCollider.direction"), std::string::npos) << loaded.Error();
}

}  // namespace
}  // namespace ink::test
