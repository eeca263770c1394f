/*
 * Colliders mark their node in the scene's physics world when they go live or stop, and expose
 * their shape fields to a visitor. No body is made here.
 */
#include "platform/physics/collider.h"

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

namespace ink {

void Collider::OnEnable() {
  Physics::Of(scene()).world().MarkDirty(NodeHandle());
}

void Collider::OnDisable() {
  // Marks the node instead of removing a body, as its other colliders may still need one.
  Physics::Of(scene()).world().MarkDirty(NodeHandle());
}

void BoxCollider::Fields(FieldVisitor& v) {
  v("center", center);
  v("size", size);
}

void SphereCollider::Fields(FieldVisitor& v) {
  v("center", center);
  v("radius", radius, FieldRange{0, 1e6});
}

void CapsuleCollider::Fields(FieldVisitor& v) {
  v("center", center);
  v("radius", radius, FieldRange{0, 1e6});
  v("height", height, FieldRange{0, 1e6});
  v("direction", direction, FieldRange{0, 2});
}

void MeshCollider::Fields(FieldVisitor& v) {
  v("mesh", mesh);
}

}  // namespace ink
