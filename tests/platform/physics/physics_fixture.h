// The smallest scenes physics tests need: a headless scene ticked one fixed step at a time,
// floors made of a mesh or a box, balls, and a component that records its contacts.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh.h"
#include "platform/scene/collision.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "tests/support/quiet.h"

namespace ink {

using test::Quiet;

class ContactLog : public Component {
  INK_COMPONENT(ContactLog)
 public:
  std::vector<NodeRef> touched;
  std::vector<Collision> collisions;
  std::function<void(NodeRef)> onContact;

  void OnCollisionEnter(const Collision& collision) override {
    touched.push_back(collision.other);
    collisions.push_back(collision);
    if (onContact) onContact(collision.other);
  }
};

enum class FloorKind { Mesh, Box };

class PhysicsFixture : public ::testing::Test {
 protected:
  static const char* Name(FloorKind kind) {
    return kind == FloorKind::Mesh ? "mesh floor" : "box floor";
  }
  Node& N(NodeRef ref) { return *scene_.Get(ref); }
  Physics& physics() { return Physics::Of(scene_); }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) scene_.Tick(Time::kFixedDeltaTime);
  }

  NodeRef NodeAt(const char* name, Vec3 position, int layer = 0) {
    NodeRef ref = scene_.CreateNode(name);
    N(ref).SetLocalPosition(position);
    N(ref).SetLayer(layer);
    return ref;
  }
  // The built-in 10 x 10 plane, its top at y = `top`.
  NodeRef MeshFloor(float top = 0.0f, int layer = 0) {
    NodeRef ref = NodeAt("MeshFloor", {0.0f, top, 0.0f}, layer);
    scene_.AddComponent<MeshCollider>(ref, [](MeshCollider& c) { c.mesh = BuiltinMesh("plane"); });
    scene_.AddComponent<ContactLog>(ref);
    return ref;
  }
  // A 10 x 1 x 10 slab: a unit box collider on a scaled node, its top at y = `top`.
  NodeRef BoxFloor(float top = 0.0f, int layer = 0) {
    NodeRef ref = NodeAt("BoxFloor", {0.0f, top - 0.5f, 0.0f}, layer);
    N(ref).SetLocalScale({10.0f, 1.0f, 10.0f});
    scene_.AddComponent<BoxCollider>(ref);
    scene_.AddComponent<ContactLog>(ref);
    return ref;
  }
  NodeRef Floor(FloorKind kind, int layer = 0) {
    return kind == FloorKind::Mesh ? MeshFloor(0.0f, layer) : BoxFloor(0.0f, layer);
  }
  NodeRef Ball(Vec3 position, int layer = 0, std::function<void(RigidBody&)> setup = {}) {
    NodeRef ref = NodeAt("Ball", position, layer);
    scene_.AddComponent<SphereCollider>(ref, [](SphereCollider& c) { c.radius = 0.25f; });
    scene_.AddComponent<RigidBody>(ref, [&](RigidBody& rb) {
      if (setup) setup(rb);
    });
    scene_.AddComponent<ContactLog>(ref);
    return ref;
  }
  RigidBody& Body(NodeRef ref) { return *N(ref).GetComponent<RigidBody>(); }
  ContactLog& Contacts(NodeRef ref) { return *N(ref).GetComponent<ContactLog>(); }

  Scene scene_{Quiet()};
};

}  // namespace ink
