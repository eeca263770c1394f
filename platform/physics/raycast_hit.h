// What a raycast hit: shared by physics (which finds it) and floor canvases (which paint at it).
#pragma once

#include "platform/scene/handles.h"
#include "platform/scene/math.h"

namespace ink {

class Collider;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  NodeRef node;  // the collider's node
  Ref<Collider> collider;
  // The texture coordinate on the surface hit, for mesh colliders and box faces; false for
  // spheres and capsules.
  bool hasTextureCoord = false;
  Vec2 textureCoord{0.0f};
};

}  // namespace ink
