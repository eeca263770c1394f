#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/physics/joint.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "platform/services/log.h"

namespace ink {
namespace {

// Manifold points stay in Bullet's cache a little before and after touching; only these
// count as contact.
constexpr float kTouchDistance = 0.005f;
// Shapes never shrink below this, so a collider scaled to nothing stays a valid shape.
constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;
// How far around a moved or removed body sleeping bodies count as resting on it.
constexpr float kWakeReach = 0.05f;

btTransform Pose(Vec3 position, Quat rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

Vec3 Abs(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

int Depth(const Scene& scene, const Node& node) {
  int depth = 0;
  for (const Node* at = scene.Get(node.Parent()); at; at = scene.Get(at->Parent())) ++depth;
  return depth;
}

// Bullet keeps slowing a body by (1 - damping)^dt each step; per second drag slows it by
// 1 / (1 + drag dt) a step, which this damping matches at the fixed step.
float DampingFor(float drag) {
  if (!(drag > 0.0f)) return 0.0f;
  const float dt = Time::kFixedDeltaTime;
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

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

bool PhysicsWorld::LayerFilter::needBroadphaseCollision(btBroadphaseProxy* a,
                                                        btBroadphaseProxy* b) const {
  // Bullet's own group test keeps static bodies from pairing with each other.
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
    return false;
  }
  int la = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex();
  int lb = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex();
  return (rows_[la & 31] >> (lb & 31)) & 1u;
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
  std::fill(std::begin(layerRows_), std::end(layerRows_), 0xffffffffu);
  broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
  // With most bodies moving every step (balls in flight), one tree-against-tree pass finds
  // new pairs faster than a query per moved body.
  broadphase_.m_deferedcollide = true;
  world_.setGravity(ToBt(gravity_));
  // Static bodies only move when their node does; PushNodePoses updates those few.
  world_.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  for (JointState& state : joints_) DropConstraint(state);
  std::vector<NodeRef> nodes;
  for (auto& [node, _] : bodies_) nodes.push_back(node);
  for (NodeRef node : nodes) RemoveBodies(node);
}

// --- bodies ---

void PhysicsWorld::MarkDirty(NodeRef node) {
  if (dirtySet_.insert(node).second) dirty_.push_back(node);
}

void PhysicsWorld::Sync() {
  if (!dirty_.empty()) {
    for (NodeRef node : dirty_) Rebuild(node);
    dirty_.clear();
    dirtySet_.clear();
    jointsDirty_ = true;
  }
  if (listsDirty_) RefreshLists();
  if (jointsDirty_) RefreshJoints();
}

void PhysicsWorld::Rebuild(NodeRef ref) {
  RemoveBodies(ref);
  Node* node = scene_.Get(ref);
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
    case Collider::Kind::Box: {
      auto& box = static_cast<BoxCollider&>(collider);
      Vec3 half = glm::max(Abs(box.size) * scale * 0.5f, Vec3(kMinExtent));
      auto boxShape = std::make_unique<btBoxShape>(ToBt(half));
      part.halfExtents = FromBt(boxShape->getHalfExtentsWithMargin());
      shape = std::move(boxShape);
      break;
    }
    case Collider::Kind::Sphere: {
      auto& sphere = static_cast<SphereCollider&>(collider);
      float s = std::max({scale.x, scale.y, scale.z});
      shape = std::make_unique<btSphereShape>(std::max(std::fabs(sphere.radius) * s, kMinExtent));
      break;
    }
    case Collider::Kind::Capsule: {
      auto& capsule = static_cast<CapsuleCollider&>(collider);
      int axis = std::clamp(capsule.direction, 0, 2);
      float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      float radius = std::max(std::fabs(capsule.radius) * across, kMinExtent);
      float cylinder = std::max(std::fabs(capsule.height) * scale[axis] - 2.0f * radius, 0.0f);
      if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
      if (axis == 1) shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      break;
    }
    case Collider::Kind::Mesh: {
      auto& meshCollider = static_cast<MeshCollider&>(collider);
      const Mesh* mesh = meshCollider.mesh.get();
      Node& node = collider.node();
      if (!mesh || mesh->TriangleCount() == 0) {
        scene_.log().Warning("physics",
                             "node \"" + node.Name() +
                                 "\": MeshCollider has no triangles; it collides with nothing");
        return false;
      }
      for (uint32_t index : mesh->indices) {
        if (index >= mesh->vertices.size()) {
          scene_.log().Error("physics",
                             "node \"" + node.Name() +
                                 "\": MeshCollider's mesh indexes past its vertices; left out");
          return false;
        }
      }
      // Bullet reads the mesh in place through non-const pointers; it never writes to it.
      auto array = std::make_unique<btTriangleIndexVertexArray>(
          int(mesh->TriangleCount()),
          reinterpret_cast<int*>(const_cast<uint32_t*>(mesh->indices.data())),
          int(3 * sizeof(uint32_t)), int(mesh->vertices.size()),
          const_cast<btScalar*>(&mesh->vertices[0].position.x), int(sizeof(MeshVertex)));
      array->setScaling(ToBt(glm::max(scale, Vec3(kMinExtent))));
      shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
      part.mesh = meshCollider.mesh;
      body.meshArrays.push_back(std::move(array));
      break;
    }
  }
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

void PhysicsWorld::Insert(std::unique_ptr<PhysicsBody> body, Node& node) {
  PhysicsBody& b = *body;
  b.serial = nextSerial_++;
  b.node = node.Ref();
  b.depth = Depth(scene_, node);
  b.position = node.Position();
  b.rotation = node.Rotation();
  b.scale = Abs(node.LossyScale());
  b.layer = std::clamp(node.Layer(), 0, 31);
  btCollisionObject& object = *b.object;
  object.setUserPointer(&b);
  object.setUserIndex(b.layer);
  object.setWorldTransform(Pose(b.position, b.rotation) * b.offset);
  object.setInterpolationWorldTransform(object.getWorldTransform());
  if (btRigidBody* rigid = b.rigid()) {
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
    rigid->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rigid->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    AddRigid(b);
  } else {
    world_.addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // As Bullet keeps its own static bodies: skipped by the step until something active
    // comes near, their bounds updated only when their node moves.
    object.setActivationState(ISLAND_SLEEPING);
  }
  bodies_[b.node].push_back(std::move(body));
  listsDirty_ = true;
}

void PhysicsWorld::AddRigid(PhysicsBody& body) {
  // A body without shapes collides with nothing: group and mask 0.
  if (body.parts.empty()) {
    world_.addRigidBody(body.rigid(), 0, 0);
  } else {
    world_.addRigidBody(body.rigid());
  }
}

// Bullet only wakes a sleeping body when something active touches it. A static body that
// moves, or any body that leaves, wakes what lies against it, or that would hang in the air.
void PhysicsWorld::WakeAround(const btCollisionObject& object) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!other->isStaticOrKinematicObject() && !other->isActive()) other->activate();
      return true;
    }
  } waker;
  btVector3 lo, hi;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
  const btVector3 reach(kWakeReach, kWakeReach, kWakeReach);
  broadphase_.aabbTest(lo - reach, hi + reach, waker);
}

void PhysicsWorld::RemoveBodies(NodeRef node) {
  auto it = bodies_.find(node);
  if (it == bodies_.end()) return;
  for (auto& body : it->second) {
    WakeAround(*body->object);
    // Bullet's constraints point at their bodies: they go first.
    for (JointState& state : joints_) {
      if (state.serialA == body->serial || state.serialB == body->serial) DropConstraint(state);
    }
    if (btRigidBody* rigid = body->rigid()) {
      world_.removeRigidBody(rigid);
    } else {
      world_.removeCollisionObject(body->object.get());
    }
  }
  bodies_.erase(it);
  listsDirty_ = true;
  jointsDirty_ = true;
}

void PhysicsWorld::ApplySettings(PhysicsBody& body, const RigidBody& rb, bool inWorld) {
  btRigidBody& rigid = *body.rigid();
  float mass = std::max(rb.mass, kMinMass);
  if (mass != body.mass || rb.isKinematic != body.kinematic) {
    // Bullet sorts bodies into static and dynamic groups when they join the world.
    if (inWorld) world_.removeRigidBody(&rigid);
    listsDirty_ |= rb.isKinematic != body.kinematic;
    body.mass = mass;
    body.kinematic = rb.isKinematic;
    int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (body.kinematic) {
      rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rigid.setMassProps(0.0f, btVector3(0, 0, 0));
      rigid.setActivationState(DISABLE_DEACTIVATION);
    } else {
      rigid.setCollisionFlags(flags);
      btVector3 inertia(0, 0, 0);
      rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
      rigid.setMassProps(mass, inertia);
      rigid.forceActivationState(ACTIVE_TAG);
    }
    rigid.updateInertiaTensor();
    if (inWorld) AddRigid(body);
  }
  if (rb.useGravity != body.useGravity || !inWorld) {
    body.useGravity = rb.useGravity;
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(body.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
  }
  if (rb.drag != body.drag || rb.angularDrag != body.angularDrag) {
    body.drag = rb.drag;
    body.angularDrag = rb.angularDrag;
    rigid.setDamping(DampingFor(rb.drag), DampingFor(rb.angularDrag));
  }
  if (rb.continuousCollision != body.continuousCollision || !inWorld) {
    body.continuousCollision = rb.continuousCollision;
    float radius = 0.0f;
    if (body.continuousCollision && !body.parts.empty()) {
      btVector3 lo, hi;
      rigid.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 half = (hi - lo) * 0.5f;
      radius = std::max(std::min({half.x(), half.y(), half.z()}), kMinExtent);
    }
    rigid.setCcdMotionThreshold(radius);
    rigid.setCcdSweptSphereRadius(radius * 0.9f);
  }
}

PhysicsBody* PhysicsWorld::RigidBodyRecord(NodeRef node) {
  auto it = bodies_.find(node);
  if (it == bodies_.end()) return nullptr;
  for (auto& body : it->second) {
    if (body->rigid()) return body.get();
  }
  return nullptr;
}

btRigidBody* PhysicsWorld::RigidOf(NodeRef node) {
  if (dirtySet_.count(node)) Sync();
  PhysicsBody* body = RigidBodyRecord(node);
  if (!body) return nullptr;
  // Fields changed since the last step count from now on, so forces meet the mass they expect.
  if (RigidBody* rb = scene_.Get(body->rigidBody)) ApplySettings(*body, *rb, true);
  return body->rigid();
}

size_t PhysicsWorld::BodyCount() {
  Sync();
  return size_t(world_.getNumCollisionObjects());
}

void PhysicsWorld::RefreshLists() {
  moving_.clear();
  placed_.clear();
  for (auto& [node, list] : bodies_) {
    for (auto& body : list) {
      (body->rigid() && !body->kinematic ? moving_ : placed_).push_back(body.get());
    }
  }
  // Serials keep the order the same from run to run whatever the hash map does.
  auto order = [](const PhysicsBody* a, const PhysicsBody* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->serial < b->serial;
  };
  std::sort(moving_.begin(), moving_.end(), order);
  std::sort(placed_.begin(), placed_.end(), order);
  listsDirty_ = false;
}

// --- settings ---

Vec3 PhysicsWorld::Gravity() const {
  return gravity_;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
  gravity_ = gravity;
  world_.setGravity(ToBt(gravity));
  Sync();  // the lists hold no body that has gone
  for (PhysicsBody* body : moving_) {
    if (body->useGravity) body->rigid()->setGravity(ToBt(gravity));
  }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    scene_.log().Error("physics", "SetLayerCollision(" + std::to_string(a) + ", " +
                                      std::to_string(b) + "): layers run from 0 to 31");
    return;
  }
  uint32_t before = layerRows_[a];
  layerRows_[a] = collide ? layerRows_[a] | (1u << b) : layerRows_[a] & ~(1u << b);
  layerRows_[b] = collide ? layerRows_[b] | (1u << a) : layerRows_[b] & ~(1u << a);
  if (before == layerRows_[a]) return;
  // Pairs already found (or passed over) stay as they are until the proxies are made again.
  Sync();
  for (auto& [node, list] : bodies_) {
    for (auto& body : list) {
      if (body->layer == a || body->layer == b) world_.refreshBroadphaseProxy(body->object.get());
    }
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerRows_[a] >> b) & 1u;
}

// --- the step ---

void PhysicsWorld::Step(float dt) {
  Sync();
  PushNodePoses(true);
  Sync();  // nodes rescaled since the last step were rebuilt at their new size
  // One substep of exactly dt: the scene already cut the frame into fixed steps.
  world_.stepSimulation(dt, 0, dt);
  PullBodyPoses();
  CollectContacts();
}

void PhysicsWorld::PushNodePoses(bool withDynamic) {
  auto visit = [this](PhysicsBody& body) {
    body.wasActive = body.object->isActive();
    Node* node = scene_.Get(body.node);
    if (!node) {
      MarkDirty(body.node);
      return;
    }
    btCollisionObject& object = *body.object;
    if (node->Layer() != body.layer) {
      body.layer = std::clamp(node->Layer(), 0, 31);
      object.setUserIndex(body.layer);
      world_.refreshBroadphaseProxy(&object);
    }
    if (Abs(node->LossyScale()) != body.scale) {
      MarkDirty(body.node);
      return;
    }
    if (body.rigid()) {
      if (RigidBody* rb = scene_.Get(body.rigidBody)) ApplySettings(body, *rb, true);
    }
    Vec3 position = node->Position();
    Quat rotation = node->Rotation();
    if (position == body.position && rotation == body.rotation) return;
    body.position = position;
    body.rotation = rotation;
    if (!body.rigid()) WakeAround(object);  // what rested on it
    object.setWorldTransform(Pose(position, rotation) * body.offset);
    if (!body.rigid()) {
      world_.updateSingleAabb(&object);
      WakeAround(object);  // what it now moves into
    } else if (!body.kinematic) {
      // Moved by code: a teleport, velocity kept.
      object.setInterpolationWorldTransform(object.getWorldTransform());
      object.activate(true);
    }
  };
  for (PhysicsBody* body : placed_) visit(*body);
  if (!withDynamic) return;
  for (PhysicsBody* body : moving_) visit(*body);
}

void PhysicsWorld::PullBodyPoses() {
  for (PhysicsBody* body : moving_) {
    // One that fell asleep in this step still moved in it.
    if (body->kinematic || !(body->wasActive || body->object->isActive())) continue;
    Node* node = scene_.Get(body->node);
    if (!node) continue;
    btTransform pose = body->object->getWorldTransform() * body->offset.inverse();
    node->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    // What the node reads back, so the next step does not take rounding for a move.
    body->position = node->Position();
    body->rotation = node->Rotation();
  }
}

void PhysicsWorld::CollectContacts() {
  std::swap(touching_, touchingBefore_);
  touching_.clear();
  const int count = dispatcher_.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
    bool touches = false;
    for (int p = 0; p < manifold->getNumContacts() && !touches; ++p) {
      touches = manifold->getContactPoint(p).getDistance() <= kTouchDistance;
    }
    if (!touches) continue;
    auto* a = static_cast<const PhysicsBody*>(manifold->getBody0()->getUserPointer());
    auto* b = static_cast<const PhysicsBody*>(manifold->getBody1()->getUserPointer());
    if (!a || !b || a->node == b->node) continue;
    auto key = std::minmax(a->serial, b->serial);
    if (!touching_.insert(key).second || touchingBefore_.count(key)) continue;
    newContacts_.push_back(a->serial < b->serial ? std::pair{a->node, b->node}
                                                 : std::pair{b->node, a->node});
  }
}

void PhysicsWorld::DeliverContacts() {
  // Handlers may do anything but step: deactivate, destroy, add bodies. Each report looks
  // its node and components up again.
  delivering_.swap(newContacts_);
  for (auto [a, b] : delivering_) {
    Deliver(a, b);
    Deliver(b, a);
  }
  delivering_.clear();
}

void PhysicsWorld::Deliver(NodeRef to, NodeRef other) {
  Node* node = scene_.Get(to);
  if (!node || !node->ActiveInHierarchy() || node->IsBeingDestroyed()) return;
  std::vector<ComponentRef> receivers;
  for (auto& c : node->Components()) {
    if (c->IsLive()) receivers.push_back(c->Handle());
  }
  for (ComponentRef ref : receivers) {
    Component* c = scene_.GetComponent(ref);
    Node* at = scene_.Get(to);
    if (!c || !c->IsLive() || !at || at->IsBeingDestroyed()) continue;
    c->OnCollisionEnter(other);
  }
}

// --- raycasts ---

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
  btTransform frame = object->getWorldTransform() * part.local;
  Vec3 local = FromBt(frame.invXform(ToBt(point)));
  Vec3 localNormal = FromBt(quatRotate(frame.getRotation().inverse(), ToBt(normal)));
  if (part.kind == Collider::Kind::Box) {
    Vec3 s{DivideOrKeep(local.x, part.halfExtents.x, 0.0f),
           DivideOrKeep(local.y, part.halfExtents.y, 0.0f),
           DivideOrKeep(local.z, part.halfExtents.z, 0.0f)};
    hit.hasTextureCoord = true;
    hit.textureCoord = BoxFaceUv(s, localNormal);
  } else if (part.kind == Collider::Kind::Mesh && part.mesh) {
    Vec3 meshPoint{DivideOrKeep(local.x, part.scale.x, 0.0f),
                   DivideOrKeep(local.y, part.scale.y, 0.0f),
                   DivideOrKeep(local.z, part.scale.z, 0.0f)};
    hit.hasTextureCoord = true;
    hit.textureCoord = TriangleUv(*part.mesh, triangle, meshPoint);
  }
  return true;
}

// --- joints ---

void PhysicsWorld::AddJoint(Ref<Joint> joint) {
  for (JointState& state : joints_) {
    if (state.joint == joint) return;
  }
  joints_.push_back(JointState{joint});
  jointsDirty_ = true;
}

void PhysicsWorld::RemoveJoint(Ref<Joint> joint) {
  for (size_t i = 0; i < joints_.size(); ++i) {
    if (joints_[i].joint == joint) {
      DropConstraint(joints_[i]);
      joints_.erase(joints_.begin() + std::ptrdiff_t(i));
      return;
    }
  }
}

bool PhysicsWorld::IsJointConnected(Ref<Joint> joint) const {
  for (const JointState& state : joints_) {
    if (state.joint == joint) return state.constraint != nullptr;
  }
  return false;
}

void PhysicsWorld::DropConstraint(JointState& state) {
  if (state.constraint) world_.removeConstraint(state.constraint.get());
  state.constraint.reset();
  state.serialA = state.serialB = 0;
}

void PhysicsWorld::RefreshJoints() {
  jointsDirty_ = false;
  for (JointState& state : joints_) {
    Joint* joint = scene_.Get(state.joint);
    RigidBody* other = joint ? scene_.Get(joint->connectedBody) : nullptr;
    PhysicsBody* a = joint && joint->IsLive() ? RigidBodyRecord(joint->NodeHandle()) : nullptr;
    PhysicsBody* b = other && other->IsLive() ? RigidBodyRecord(other->NodeHandle()) : nullptr;
    if (state.constraint && a && b && state.serialA == a->serial && state.serialB == b->serial) {
      continue;
    }
    DropConstraint(state);
    if (a && b && a != b) {
      BuildJoint(state, *joint, *a, *b);
    } else if (joint && joint->IsLive() && !state.warned) {
      WarnUnjoinable(state, *joint, other);
    }
  }
}

// Once a joint: a joint that can never hold is a content fault, one whose partner is merely
// switched off for now is not.
void PhysicsWorld::WarnUnjoinable(JointState& state, const Joint& joint, const RigidBody* other) {
  const char* why = nullptr;
  if (!joint.node().GetComponent<RigidBody>()) why = "has no RigidBody on its own node";
  if (!other) why = "has no connectedBody";
  if (other && &other->node() == &joint.node()) why = "is connected to its own body";
  if (!why) return;
  state.warned = true;
  scene_.log().Warning("physics", "node \"" + joint.node().Name() +
                                      "\": " + std::string(joint.TypeName()) + " " + why +
                                      "; it holds nothing");
}

void PhysicsWorld::BuildJoint(JointState& state, Joint& joint, PhysicsBody& a, PhysicsBody& b) {
  Node& node = joint.node();
  Vec3 anchor = node.TransformPoint(joint.anchor);
  Vec3 axis = node.TransformDirection(joint.axis);
  axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : kVec3Right;
  // The constraint frame: cone-twist twists about its x axis, a hinge turns about its z axis.
  auto* hinge = dynamic_cast<HingeJoint*>(&joint);
  Vec3 helper = std::fabs(axis.y) < 0.9f ? kVec3Up : kVec3Forward;
  Vec3 side = glm::normalize(glm::cross(axis, helper));
  Vec3 third = glm::cross(side, axis);
  // Right-handed either way: (axis, third, side) and (third, side, axis).
  Vec3 x = hinge ? third : axis, y = hinge ? side : third, z = hinge ? axis : side;
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btTransform frame(basis, ToBt(anchor));
  btTransform inA = a.object->getWorldTransform().inverse() * frame;
  btTransform inB = b.object->getWorldTransform().inverse() * frame;
  constexpr float kRad = std::numbers::pi_v<float> / 180.0f;
  if (hinge) {
    auto c = std::make_unique<btHingeConstraint>(*a.rigid(), *b.rigid(), inA, inB);
    c->setLimit(hinge->lowerLimit * kRad, hinge->upperLimit * kRad);
    state.constraint = std::move(c);
  } else if (auto* cone = dynamic_cast<ConeTwistJoint*>(&joint)) {
    auto c = std::make_unique<btConeTwistConstraint>(*a.rigid(), *b.rigid(), inA, inB);
    c->setLimit(cone->swingSpan1 * kRad, cone->swingSpan2 * kRad, cone->twistSpan * kRad);
    state.constraint = std::move(c);
  } else {
    return;
  }
  world_.addConstraint(state.constraint.get(), true);
  state.serialA = a.serial;
  state.serialB = b.serial;
}

}  // namespace ink
