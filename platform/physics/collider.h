// Collision shapes on a node. Alone on a node a collider is a static body; with a live
// RigidBody on the same node the node's colliders form that body. Each belongs to its
// node's tag and layer, and the node's world scale applies to the shape. Shape fields are
// read when the body is built (the collider or its node becoming live); a changed node
// scale or layer is picked up at the next fixed step.
#pragma once

#include <cstdint>

#include "platform/content/fields.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };
  virtual Kind ShapeKind() const = 0;
  // The shape's middle in the node's local space.
  virtual Vec3 Center() const { return Vec3(0.0f); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class BoxCollider : public Collider {
  INK_COMPONENT(BoxCollider)
 public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};

  Kind ShapeKind() const override { return Kind::Box; }
  Vec3 Center() const override { return center; }
  void Fields(FieldVisitor& v) override;
};

class SphereCollider : public Collider {
  INK_COMPONENT(SphereCollider)
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;

  Kind ShapeKind() const override { return Kind::Sphere; }
  Vec3 Center() const override { return center; }
  void Fields(FieldVisitor& v) override;
};

// `height` is the whole length, caps included; shorter than 2 radius it is a sphere.
class CapsuleCollider : public Collider {
  INK_COMPONENT(CapsuleCollider)
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;
  int32_t direction = 1;  // axis: 0 x, 1 y, 2 z

  Kind ShapeKind() const override { return Kind::Capsule; }
  Vec3 Center() const override { return center; }
  void Fields(FieldVisitor& v) override;
};

// The mesh's triangles, for static floors and scenery; a mesh collider never moves with
// forces, so beside a RigidBody it is left out of the body (with a warning).
class MeshCollider : public Collider {
  INK_COMPONENT(MeshCollider)
 public:
  Asset<Mesh> mesh;

  Kind ShapeKind() const override { return Kind::Mesh; }
  void Fields(FieldVisitor& v) override;
};

}  // namespace ink
