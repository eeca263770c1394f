// The world of a scene's bodies: building and removing them as their nodes change, layer
// pairs, settings, and the fixed step that moves nodes and bodies in turn. Shapes, contacts,
// raycasts and joints have their own files.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/time.h"
#include "platform/services/log.h"

namespace ink {
namespace {

constexpr float kMinMass = 1e-4f;
// How far around a moved or removed body sleeping bodies count as resting on it.
constexpr float kWakeReach = 0.05f;
// A body slower than these for two seconds, with all it touches or is joined to, falls
// asleep. Linear is Bullet's own; a ragdoll lying on the floor keeps a tremble of its joints
// against the floor of up to about 3 radians a second, which Bullet's 1 never lets sleep.
constexpr float kSleepSpeed = 0.8f;
constexpr float kSleepAngularSpeed = 3.5f;

btTransform Pose(Vec3 position, Quat rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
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
  if (destructionMarks_ != scene_.DestructionMarks()) MarkDestroyingDirty();
  if (!dirty_.empty()) {
    for (NodeRef node : dirty_) Rebuild(node);
    dirty_.clear();
    dirtySet_.clear();
    jointsDirty_ = true;
  }
  if (listsDirty_) RefreshLists();
  if (jointsDirty_) RefreshJoints();
}

void PhysicsWorld::MarkDestroyingDirty() {
  destructionMarks_ = scene_.DestructionMarks();
  std::vector<NodeRef> changed;
  for (auto& [ref, _] : bodies_) {
    const Node* node = scene_.Get(ref);
    if (node && node->IsBeingDestroyed()) changed.push_back(ref);
  }
  for (NodeRef ref : setAside_) {
    const Node* node = scene_.Get(ref);
    if (node && !node->IsBeingDestroyed()) changed.push_back(ref);
  }
  std::erase_if(setAside_, [this](NodeRef ref) { return !scene_.Get(ref); });
  // The map's order is no order: rebuild by handle, so every run removes in the same order.
  std::sort(changed.begin(), changed.end(), [](NodeRef a, NodeRef b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
  });
  for (NodeRef ref : changed) MarkDirty(ref);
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
    thaws_ += body->frozen ? 1 : 0;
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
  if (body.frozen) return;  // Thaw applies what changed meanwhile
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
      rigid.setSleepingThresholds(kSleepSpeed, kSleepAngularSpeed);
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

size_t PhysicsWorld::AwakeBodyCount() const {
  size_t awake = 0;
  for (const auto& [node, list] : bodies_) {
    for (const auto& body : list) {
      if (body->rigid() && !body->kinematic && body->object->isActive()) ++awake;
    }
  }
  return awake;
}

void PhysicsWorld::RefreshLists() {
  moving_.clear();
  placed_.clear();
  for (auto& [node, list] : bodies_) {
    for (auto& body : list) {
      (body->rigid() && !body->kinematic && !body->frozen ? moving_ : placed_)
          .push_back(body.get());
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

// --- frozen bodies ---

void PhysicsWorld::Freeze(NodeRef node) {
  if (dirtySet_.count(node)) Sync();
  PhysicsBody* body = RigidBodyRecord(node);
  if (!body || body->frozen || body->kinematic) return;
  btRigidBody& rigid = *body->rigid();
  SetJointsAside(body->serial);
  world_.removeRigidBody(&rigid);
  rigid.setLinearVelocity(btVector3(0, 0, 0));
  rigid.setAngularVelocity(btVector3(0, 0, 0));
  rigid.clearForces();
  rigid.setMassProps(0.0f, btVector3(0, 0, 0));  // static to Bullet
  rigid.updateInertiaTensor();
  // In the static group: never paired with static bodies or other frozen ones.
  world_.addRigidBody(&rigid, btBroadphaseProxy::StaticFilter,
                      btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  rigid.forceActivationState(ISLAND_SLEEPING);
  body->frozen = true;
  listsDirty_ = true;
}

void PhysicsWorld::Thaw(NodeRef node) {
  if (dirtySet_.count(node)) Sync();
  PhysicsBody* body = RigidBodyRecord(node);
  if (!body || !body->frozen) return;
  body->frozen = false;
  ++thaws_;
  listsDirty_ = true;
  // A mass that differs from the applied one takes the body out and back in as dynamic.
  body->mass = 0.0f;
  if (RigidBody* rb = scene_.Get(body->rigidBody)) ApplySettings(*body, *rb, true);
  body->rigid()->setGravity(body->useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
  RestoreJoints();
}

bool PhysicsWorld::IsFrozen(NodeRef node) {
  if (dirtySet_.count(node)) Sync();
  PhysicsBody* body = RigidBodyRecord(node);
  return body && body->frozen;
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
    if (body.rigid() && !body.frozen) {
      if (RigidBody* rb = scene_.Get(body.rigidBody)) ApplySettings(body, *rb, true);
    }
    Vec3 position = node->Position();
    Quat rotation = node->Rotation();
    if (position == body.position && rotation == body.rotation) return;
    body.position = position;
    body.rotation = rotation;
    const bool fixed = !body.rigid() || body.frozen;
    if (fixed) WakeAround(object);  // what rested on it
    object.setWorldTransform(Pose(position, rotation) * body.offset);
    if (fixed) {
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

}  // namespace ink
