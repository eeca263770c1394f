// Building a node's bodies from its live colliders: one rigid body made of all its shapes when
// it has a live RigidBody, one static body per collider otherwise. A mesh collider whose mesh
// is one flat rectangle (a floor plane) collides as a box under it: a box costs a contact a
// fraction of what the mesh's triangles do.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "platform/physics/physics_world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

std::unique_ptr<btCollisionShape> BoxShape(const BoxCollider& box, Vec3 scale, PhysicsShape& part) {
  Vec3 half = glm::max(Abs(box.size) * scale * 0.5f, Vec3(kMinExtent));
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  part.halfExtents = FromBt(shape->getHalfExtentsWithMargin());
  return shape;
}

std::unique_ptr<btCollisionShape> SphereShape(const SphereCollider& sphere, Vec3 scale) {
  float s = std::max({scale.x, scale.y, scale.z});
  return std::make_unique<btSphereShape>(std::max(std::fabs(sphere.radius) * s, kMinExtent));
}

std::unique_ptr<btCollisionShape> CapsuleShape(const CapsuleCollider& capsule, Vec3 scale) {
  int axis = std::clamp(capsule.direction, 0, 2);
  float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  float radius = std::max(std::fabs(capsule.radius) * across, kMinExtent);
  float cylinder = std::max(std::fabs(capsule.height) * scale[axis] - 2.0f * radius, 0.0f);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
  if (axis == 1) return std::make_unique<btCapsuleShape>(radius, cylinder);
  return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
}

// A floor this thick under a flat mesh: deep enough that nothing falling onto it gets through.
constexpr float kFlatFloorDepth = 1.0f;
// Smaller in-plane than this, a box's collision margin would round its corners off.
constexpr float kMinFlatHalfSize = 0.1f;
constexpr float kFlatTolerance = 1e-4f;

// What makes a mesh a flat floor: every vertex on one plane across an axis, the triangles all
// facing the same way and tiling their bounding rectangle exactly, texture coordinates affine.
struct FlatRectangle {
  int axis = 1;  // the plane lies across this axis, at `level`
  float level = 0.0f;
  float facing = 1.0f;  // the triangles face +axis (1) or -axis (-1)
  Vec4 uRow{0.0f}, vRow{0.0f};
};

// The texture coordinate as an affine function of the point, from one triangle; false when
// the triangle is degenerate in the plane.
bool FitUv(const Mesh& mesh, int axis, FlatRectangle& flat) {
  const int s = (axis + 1) % 3, t = (axis + 2) % 3;
  const MeshVertex& a = mesh.vertices[mesh.indices[0]];
  const MeshVertex& b = mesh.vertices[mesh.indices[1]];
  const MeshVertex& c = mesh.vertices[mesh.indices[2]];
  float s1 = b.position[s] - a.position[s], t1 = b.position[t] - a.position[t];
  float s2 = c.position[s] - a.position[s], t2 = c.position[t] - a.position[t];
  float det = s1 * t2 - s2 * t1;
  if (std::fabs(det) < 1e-12f) return false;
  for (int k = 0; k < 2; ++k) {
    float d1 = b.uv[k] - a.uv[k], d2 = c.uv[k] - a.uv[k];
    Vec4 row{0.0f};
    row[s] = (d1 * t2 - d2 * t1) / det;
    row[t] = (s1 * d2 - s2 * d1) / det;
    row.w = a.uv[k] - row[s] * a.position[s] - row[t] * a.position[t];
    (k == 0 ? flat.uRow : flat.vRow) = row;
  }
  return true;
}

std::optional<FlatRectangle> FindFlatRectangle(const Mesh& mesh) {
  if (mesh.TriangleCount() == 0) return std::nullopt;
  Vec3 size = mesh.boundsMax - mesh.boundsMin;
  FlatRectangle flat;
  flat.axis = size.x <= size.y && size.x <= size.z ? 0 : (size.y <= size.z ? 1 : 2);
  const int axis = flat.axis, s = (axis + 1) % 3, t = (axis + 2) % 3;
  if (size[axis] > kFlatTolerance || size[s] < 2.0f * kMinFlatHalfSize ||
      size[t] < 2.0f * kMinFlatHalfSize || !FitUv(mesh, axis, flat)) {
    return std::nullopt;
  }
  flat.level = mesh.boundsMin[axis];
  float area = 0.0f;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    Vec3 a = mesh.vertices[mesh.indices[i]].position,
         b = mesh.vertices[mesh.indices[i + 1]].position,
         c = mesh.vertices[mesh.indices[i + 2]].position;
    float twice = glm::cross(b - a, c - a)[axis];
    if (i == 0) flat.facing = twice >= 0.0f ? 1.0f : -1.0f;
    if (twice * flat.facing <= 0.0f) return std::nullopt;
    area += std::fabs(twice) * 0.5f;
  }
  if (std::fabs(area - size[s] * size[t]) > kFlatTolerance * size[s] * size[t]) return std::nullopt;
  for (const MeshVertex& v : mesh.vertices) {
    Vec3 p = v.position;
    Vec2 uv{glm::dot(Vec3(flat.uRow), p) + flat.uRow.w, glm::dot(Vec3(flat.vRow), p) + flat.vRow.w};
    if (glm::length(uv - v.uv) > kFlatTolerance) return std::nullopt;
  }
  return flat;
}

// The box under a flat mesh's rectangle: its top face is the mesh, scaled with the node.
std::unique_ptr<btCollisionShape> FlatFloorShape(const Mesh& mesh, const FlatRectangle& flat,
                                                 Vec3 scale, PhysicsShape& part) {
  const int axis = flat.axis;
  Vec3 centre = (mesh.boundsMin + mesh.boundsMax) * 0.5f * scale;
  Vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f * scale;
  half[axis] = kFlatFloorDepth * 0.5f;
  centre[axis] = flat.level * scale[axis] - flat.facing * half[axis];
  part.flat = true;
  part.boxCentre = centre;
  part.uRow = flat.uRow;
  part.vRow = flat.vRow;
  part.local.setOrigin(ToBt(centre));
  return std::make_unique<btBoxShape>(ToBt(glm::max(half, Vec3(kMinExtent))));
}

// Null (and a log line) when the mesh has no triangles to give or indexes past its vertices.
std::unique_ptr<btCollisionShape> MeshShape(const MeshCollider& collider, Vec3 scale, Log& log,
                                            PhysicsBody& body, PhysicsShape& part) {
  const Mesh* mesh = collider.mesh.get();
  const std::string& name = collider.node().Name();
  if (!mesh || mesh->TriangleCount() == 0) {
    log.Warning("physics",
                "node \"" + name + "\": MeshCollider has no triangles; it collides with nothing");
    return nullptr;
  }
  for (uint32_t index : mesh->indices) {
    if (index >= mesh->vertices.size()) {
      log.Error("physics",
                "node \"" + name + "\": MeshCollider's mesh indexes past its vertices; left out");
      return nullptr;
    }
  }
  part.mesh = collider.mesh;
  if (auto flat = FindFlatRectangle(*mesh)) return FlatFloorShape(*mesh, *flat, scale, part);
  // Bullet reads the mesh in place through non-const pointers; it never writes to it.
  auto array = std::make_unique<btTriangleIndexVertexArray>(
      int(mesh->TriangleCount()),
      reinterpret_cast<int*>(const_cast<uint32_t*>(mesh->indices.data())),
      int(3 * sizeof(uint32_t)), int(mesh->vertices.size()),
      const_cast<btScalar*>(&mesh->vertices[0].position.x), int(sizeof(MeshVertex)));
  array->setScaling(ToBt(glm::max(scale, Vec3(kMinExtent))));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
  body.meshArrays.push_back(std::move(array));
  return shape;
}

}  // namespace

void PhysicsWorld::Rebuild(NodeRef ref) {
  RemoveBodies(ref);
  Node* node = scene_.Get(ref);
  if (node && node->IsBeingDestroyed()) {
    setAside_.insert(ref);
    return;
  }
  setAside_.erase(ref);
  if (!node || !node->ActiveInHierarchy()) return;
  RigidBody* rb = nullptr;
  std::vector<Collider*> colliders;
  for (auto& c : node->Components()) {
    if (!c->IsLive()) continue;
    if (auto* collider = dynamic_cast<Collider*>(c.get())) colliders.push_back(collider);
    if (auto* body = dynamic_cast<RigidBody*>(c.get()); body && !rb) rb = body;
  }
  if (rb) {
    BuildRigidBody(*node, *rb, colliders);
  } else {
    for (Collider* collider : colliders) BuildStatic(*node, *collider);
  }
}

// Adds the collider's shape to the body; false (and a log line) when it has none to give.
bool PhysicsWorld::AddPart(PhysicsBody& body, Collider& collider, Vec3 scale) {
  PhysicsShape part;
  part.collider = Scene::RefTo(collider);
  part.kind = collider.ShapeKind();
  part.scale = scale;
  part.local.setOrigin(ToBt(collider.Center() * scale));
  std::unique_ptr<btCollisionShape> shape;
  switch (part.kind) {
    case Collider::Kind::Box:
      shape = BoxShape(static_cast<BoxCollider&>(collider), scale, part);
      break;
    case Collider::Kind::Sphere:
      shape = SphereShape(static_cast<SphereCollider&>(collider), scale);
      break;
    case Collider::Kind::Capsule:
      shape = CapsuleShape(static_cast<CapsuleCollider&>(collider), scale);
      break;
    case Collider::Kind::Mesh:
      shape = MeshShape(static_cast<MeshCollider&>(collider), scale, scene_.log(), body, part);
      break;
  }
  if (!shape) return false;
  body.shapes.push_back(std::move(shape));
  body.parts.push_back(std::move(part));
  return true;
}

void PhysicsWorld::BuildStatic(Node& node, Collider& collider) {
  auto body = std::make_unique<PhysicsBody>();
  if (!AddPart(*body, collider, Abs(node.LossyScale()))) return;
  // A lone shape sits at its collider's centre through the body's offset, not a compound.
  body->offset = body->parts[0].local;
  body->parts[0].local.setIdentity();
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(body->shapes[0].get());
  object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
  body->object = std::move(object);
  Insert(std::move(body), node);
}

void PhysicsWorld::BuildRigidBody(Node& node, RigidBody& rb,
                                  const std::vector<Collider*>& colliders) {
  auto body = std::make_unique<PhysicsBody>();
  body->rigidBody = Scene::RefTo(rb);
  Vec3 scale = Abs(node.LossyScale());
  for (Collider* collider : colliders) {
    if (collider->ShapeKind() == Collider::Kind::Mesh) {
      scene_.log().Warning(
          "physics",
          "node \"" + node.Name() + "\": a MeshCollider cannot move with a RigidBody; left out");
      continue;
    }
    AddPart(*body, *collider, scale);
  }
  btCollisionShape* shape = nullptr;
  if (body->parts.empty()) {
    // A body without colliders still falls and takes forces; it only touches nothing.
    body->shapes.push_back(std::make_unique<btEmptyShape>());
    shape = body->shapes.back().get();
  } else if (body->parts.size() == 1) {
    // The centre of mass sits at the collider's centre, as it would for a solid piece.
    body->offset = body->parts[0].local;
    body->parts[0].local.setIdentity();
    shape = body->shapes[0].get();
  } else {
    auto compound = std::make_unique<btCompoundShape>(false, int(body->parts.size()));
    for (size_t i = 0; i < body->parts.size(); ++i) {
      compound->addChildShape(body->parts[i].local, body->shapes[i].get());
    }
    shape = compound.get();
    body->shapes.push_back(std::move(compound));
  }
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape);
  body->object = std::make_unique<btRigidBody>(info);
  ApplySettings(*body, rb, false);
  Insert(std::move(body), node);
}

}  // namespace ink
