// A first contact as one of its two nodes hears of it (Component::OnCollisionEnter): who it
// touched, where, and what the other's surface reads there. Physics fills it in; the scene
// only carries it, so it holds scene-level types alone.
#pragma once

#include "platform/scene/handles.h"
#include "platform/scene/math.h"

namespace ink {

class Collider;

struct Collision {
  NodeRef other;           // the node touched
  Ref<Collider> collider;  // the other node's collider that was touched
  // World space, on the other's surface: the deepest point of the contact in the fixed step
  // the two first touched (a body of several colliders: of the first of them found touching).
  Vec3 point{0.0f};
  // World space, unit length, out of the other's surface: from the other body towards this
  // one. The two records of a pair have opposite normals, and their points lie apart along
  // it by as much as the bodies had sunk into each other in that step.
  Vec3 normal{0.0f, 1.0f, 0.0f};
  // The texture coordinate on the other's surface at `point`, as a raycast reads it: for mesh
  // colliders and box faces; false for spheres and capsules.
  bool hasTextureCoord = false;
  Vec2 textureCoord{0.0f};
};

}  // namespace ink
