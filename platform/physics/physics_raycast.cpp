// Raycasts against the world, and what a point on a collider's surface reads as: its node,
// its collider and the surface's texture coordinate. A contact's point reads the same way.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"

namespace ink {
namespace {

// The box face's 0..1 coordinate, laid out as the built-in box mesh lays out its faces.
Vec2 BoxFaceUv(Vec3 s, Vec3 n) {
  auto half = [](float a) { return Clamp01((a + 1.0f) * 0.5f); };
  Vec3 a = Abs(n);
  if (a.y >= a.x && a.y >= a.z)
    return n.y > 0 ? Vec2{half(s.x), half(s.z)} : Vec2{half(s.x), half(-s.z)};
  if (a.x >= a.z) return n.x > 0 ? Vec2{half(s.z), half(s.y)} : Vec2{half(-s.z), half(s.y)};
  return n.z > 0 ? Vec2{half(-s.x), half(s.y)} : Vec2{half(s.x), half(s.y)};
}

// The texture coordinate at `p` (mesh space) on triangle `t`, by barycentric weights.
Vec2 TriangleUv(const Mesh& mesh, int t, Vec3 p) {
  if (t < 0 || size_t(t) >= mesh.TriangleCount()) return Vec2{0.0f};
  const MeshVertex& a = mesh.vertices[mesh.indices[3 * size_t(t)]];
  const MeshVertex& b = mesh.vertices[mesh.indices[3 * size_t(t) + 1]];
  const MeshVertex& c = mesh.vertices[mesh.indices[3 * size_t(t) + 2]];
  Vec3 e0 = b.position - a.position, e1 = c.position - a.position, e2 = p - a.position;
  float d00 = glm::dot(e0, e0), d01 = glm::dot(e0, e1), d11 = glm::dot(e1, e1);
  float d20 = glm::dot(e2, e0), d21 = glm::dot(e2, e1);
  float denom = d00 * d11 - d01 * d01;
  if (std::fabs(denom) < 1e-20f) return a.uv;
  float v = (d11 * d20 - d01 * d21) / denom;
  float w = (d00 * d21 - d01 * d20) / denom;
  return a.uv * (1.0f - v - w) + b.uv * v + c.uv * w;
}

// The nearest hit among bodies whose layer is in the mask, with the triangle (or compound
// child) it came from.
struct ClosestMaskedRay : btCollisionWorld::ClosestRayResultCallback {
  ClosestMaskedRay(const btVector3& from, const btVector3& to, uint32_t mask)
      : ClosestRayResultCallback(from, to), mask(mask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    int layer = object->getUserIndex();
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
    // Bullet only offers hits nearer than the nearest so far, so the last one wins.
    part = result.m_localShapeInfo ? result.m_localShapeInfo->m_shapePart : -1;
    triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
  }

  uint32_t mask;
  int part = -1;
  int triangle = -1;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t layerMask) {
  float dirLength = glm::length(direction);
  if (!(dirLength > 1e-12f) || !std::isfinite(dirLength) || !(maxDistance > 0.0f) ||
      !std::isfinite(origin.x + origin.y + origin.z)) {
    return std::nullopt;
  }
  // Static and kinematic nodes moved since the last step are hit where they are now;
  // dynamic bodies where the last step left them.
  Sync();
  PushNodePoses(false);
  Sync();
  if (world_.getNumCollisionObjects() == 0) return std::nullopt;
  Vec3 dir = direction / dirLength;
  // An unlimited ray ends just past the world's bounds: a finite ray keeps the hit point
  // precise where a huge one would not.
  btVector3 lo, hi;
  broadphase_.getBroadphaseAabb(lo, hi);
  Vec3 centre = FromBt((lo + hi) * 0.5f), half = FromBt((hi - lo) * 0.5f);
  float reach = glm::length(origin - centre) + glm::length(half) + 1.0f;
  float length = std::min(maxDistance, reach);
  Vec3 end = origin + dir * length;
  ClosestMaskedRay ray(ToBt(origin), ToBt(end), layerMask);
  world_.rayTest(ToBt(origin), ToBt(end), ray);
  if (!ray.hasHit()) return std::nullopt;
  float distance = ray.m_closestHitFraction * length;
  RaycastHit hit;
  Vec3 normal = FromBt(ray.m_hitNormalWorld);
  if (glm::length(normal) > 0.0f) normal = glm::normalize(normal);
  if (!FillHit(ray.m_collisionObject, ray.part, ray.triangle, origin + dir * distance, normal,
               distance, hit)) {
    return std::nullopt;
  }
  return hit;
}

bool PhysicsWorld::FillHit(const btCollisionObject* object, int shapePart, int triangle, Vec3 point,
                           Vec3 normal, float distance, RaycastHit& hit) const {
  auto* body = static_cast<const PhysicsBody*>(object->getUserPointer());
  if (!body || body->parts.empty()) return false;
  hit.point = point;
  hit.normal = normal;
  hit.distance = distance;
  hit.node = body->node;
  // In a compound Bullet names the child hit in the triangle slot (and no shape part).
  size_t index = 0;
  if (body->parts.size() > 1 && shapePart == -1 && triangle >= 0) index = size_t(triangle);
  if (index >= body->parts.size()) index = 0;
  const PhysicsShape& part = body->parts[index];
  hit.collider = part.collider;
  // Spheres and capsules read no texture coordinate, so their many contacts skip the math.
  bool textured =
      part.kind == Collider::Kind::Box || (part.kind == Collider::Kind::Mesh && part.mesh);
  if (!textured) return true;
  btTransform frame = object->getWorldTransform() * part.local;
  Vec3 local = FromBt(frame.invXform(ToBt(point)));
  Vec3 localNormal = FromBt(quatRotate(frame.getRotation().inverse(), ToBt(normal)));
  if (part.kind == Collider::Kind::Box) {
    Vec3 s{DivideOrKeep(local.x, part.halfExtents.x, 0.0f),
           DivideOrKeep(local.y, part.halfExtents.y, 0.0f),
           DivideOrKeep(local.z, part.halfExtents.z, 0.0f)};
    hit.hasTextureCoord = true;
    hit.textureCoord = BoxFaceUv(s, localNormal);
  } else if (part.flat) {
    Vec3 p = local + part.boxCentre;
    Vec3 meshPoint{DivideOrKeep(p.x, part.scale.x, 0.0f), DivideOrKeep(p.y, part.scale.y, 0.0f),
                   DivideOrKeep(p.z, part.scale.z, 0.0f)};
    hit.hasTextureCoord = true;
    hit.textureCoord = {glm::dot(Vec3(part.uRow), meshPoint) + part.uRow.w,
                        glm::dot(Vec3(part.vRow), meshPoint) + part.vRow.w};
  } else {
    Vec3 meshPoint{DivideOrKeep(local.x, part.scale.x, 0.0f),
                   DivideOrKeep(local.y, part.scale.y, 0.0f),
                   DivideOrKeep(local.z, part.scale.z, 0.0f)};
    hit.hasTextureCoord = true;
    hit.textureCoord = TriangleUv(*part.mesh, triangle, meshPoint);
  }
  return true;
}

}  // namespace ink
