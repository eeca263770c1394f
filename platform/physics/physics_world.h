// Inside the physics module only: the Bullet world and the bodies built from the scene's
// live colliders and rigid bodies. Nothing outside platform/physics includes this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/collision.h"
#include "platform/scene/handles.h"
#include "platform/scene/math.h"

namespace ink {

class Joint;
class Node;
class Scene;

static_assert(sizeof(btScalar) == sizeof(float), "Bullet is expected in single precision");

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline Vec3 Abs(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Shapes never shrink below this, so a collider scaled to nothing stays a valid shape.
constexpr float kMinExtent = 1e-4f;

// One collider's shape within a body.
struct PhysicsShape {
  Ref<Collider> collider;
  Collider::Kind kind = Collider::Kind::Box;
  btTransform local = btTransform::getIdentity();  // the collider's frame in the object's
  Vec3 scale{1.0f};                                // the node's world scale, absolute
  Vec3 halfExtents{0.5f};                          // boxes: scaled, margin included
  Asset<Mesh> mesh;                                // meshes: kept alive for Bullet and uv
  // A mesh that is one flat rectangle collides as a box under it (physics_build.cpp); its
  // texture coordinate is then read from the point in mesh space, where it is affine.
  bool flat = false;
  Vec3 boxCentre{0.0f};         // of the box, in the node's scaled space
  Vec4 uRow{0.0f}, vRow{0.0f};  // u = dot(uRow.xyz, p) + uRow.w for p in mesh space
};

// One collision object: a node's rigid body (all its colliders), or one static collider.
struct PhysicsBody {
  uint64_t serial = 0;  // new for every body put in the world: contacts and joints key on it
  NodeRef node;
  Ref<RigidBody> rigidBody;  // null: static
  bool kinematic = false;
  int depth = 0;  // of the node in its tree: parents write their pose before children
  // Declared in the order they lean on each other, so each goes before what it reads.
  std::vector<PhysicsShape> parts;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshArrays;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCollisionObject> object;        // a btRigidBody when rigidBody is set
  btTransform offset = btTransform::getIdentity();  // the object's frame in the node's

  // What the node looked like when last read or written, to notice code moving it.
  Vec3 position{0.0f};
  Quat rotation = kQuatIdentity;
  Vec3 scale{1.0f};
  int layer = 0;
  bool wasActive = false;  // awake going into the step
  bool frozen = false;     // a rigid body held in place as a static one (Freeze)

  // The rigid body's fields as last applied.
  float mass = 0.0f;
  bool useGravity = true;
  float drag = -1.0f;
  float angularDrag = -1.0f;
  bool continuousCollision = false;

  btRigidBody* rigid() const {
    return rigidBody.IsNull() ? nullptr : btRigidBody::upcast(object.get());
  }
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Components call these from OnEnable/OnDisable; bodies are (re)built at the next Sync.
  void MarkDirty(NodeRef node);
  void AddJoint(Ref<Joint> joint);
  void RemoveJoint(Ref<Joint> joint);
  bool IsJointConnected(Ref<Joint> joint) const;

  // Builds every pending body and joint, and takes out of the world the bodies of trees
  // whose destruction is pending: from then on they neither collide nor meet a ray.
  void Sync();
  // The live rigid body of that node in the world (pending changes built first), or null.
  btRigidBody* RigidOf(NodeRef node);
  size_t BodyCount();
  // Dynamic bodies Bullet still simulates (not asleep), as the last step left them.
  size_t AwakeBodyCount() const;

  // A dynamic body out of the step, held where it lies as a static body that rays and
  // contacts still meet, its joints set aside; Thaw puts it back, at rest (rigid_body.h).
  void Freeze(NodeRef node);
  void Thaw(NodeRef node);
  bool IsFrozen(NodeRef node);
  uint64_t ThawCount() const { return thaws_; }

  Vec3 Gravity() const;
  void SetGravity(Vec3 gravity);
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                    uint32_t layerMask);

  void Step(float dt);
  void DeliverContacts();
  // Every touching pair's contact points, as Bullet's manifolds hold them (physics_debug.cpp).
  std::vector<ContactPoint> DebugContacts() const;

 private:
  struct JointState {
    Ref<Joint> joint;
    uint64_t serialA = 0, serialB = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    bool warned = false;
    bool setAside = false;  // out of the world while one of its bodies is frozen
  };
  // A pair that touched for the first time in the last step, the lower serial first, with
  // what each of the two is told.
  struct NewContact {
    NodeRef a, b;
    Collision toA, toB;
  };
  struct PairHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& p) const {
      return std::hash<uint64_t>{}(p.first * 0x9e3779b97f4a7c15ull ^ p.second);
    }
  };
  class LayerFilter : public btOverlapFilterCallback {
   public:
    explicit LayerFilter(const uint32_t* rows) : rows_(rows) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

   private:
    const uint32_t* rows_;
  };

  // Building a node's bodies (physics_build.cpp).
  void Rebuild(NodeRef node);
  void BuildRigidBody(Node& node, RigidBody& rb, const std::vector<Collider*>& colliders);
  void BuildStatic(Node& node, Collider& collider);
  bool AddPart(PhysicsBody& body, Collider& collider, Vec3 scale);

  // Bodies in the world and the step (physics_world.cpp).
  void Insert(std::unique_ptr<PhysicsBody> body, Node& node);
  void AddRigid(PhysicsBody& body);
  void RemoveBodies(NodeRef node);
  void MarkDestroyingDirty();
  void WakeAround(const btCollisionObject& object);
  void ApplySettings(PhysicsBody& body, const RigidBody& rb, bool inWorld);
  PhysicsBody* RigidBodyRecord(NodeRef node);
  void RefreshLists();
  void PushNodePoses(bool withDynamic);
  void PullBodyPoses();

  // Joints (physics_joints.cpp).
  void RefreshJoints();
  void WarnUnjoinable(JointState& state, const Joint& joint, const RigidBody* other);
  void BuildJoint(JointState& state, Joint& joint, PhysicsBody& a, PhysicsBody& b);
  void DropConstraint(JointState& state);
  void SetJointsAside(uint64_t serial);
  void RestoreJoints();

  // First contacts (physics_contacts.cpp).
  void CollectContacts();
  Collision Touching(const btCollisionObject& other, int shapePart, int index, Vec3 point,
                     Vec3 normal) const;
  void Deliver(NodeRef to, const Collision& collision);

  // What a point on a body's surface reads as (physics_raycast.cpp).
  bool FillHit(const btCollisionObject* object, int shapePart, int triangle, Vec3 point,
               Vec3 normal, float distance, RaycastHit& hit) const;

  Scene& scene_;
  uint32_t layerRows_[32];  // bit b of row a: layers a and b collide
  LayerFilter filter_{layerRows_};
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  // Continuous collision stops a fast body at its first hit within the step, and the
  // contact forms in the next step. Bullet's predictive contacts would sweep every such body
  // a second time for a softer response that paint balls, ending at their first touch,
  // never need: they cost a third of a busy step.
  struct ClampingWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void createPredictiveContacts(btScalar) override {}
  };
  ClampingWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  Vec3 gravity_{0.0f, -9.81f, 0.0f};

  uint64_t nextSerial_ = 1;
  uint64_t thaws_ = 0;  // frozen bodies woken or removed
  std::unordered_map<NodeRef, std::vector<std::unique_ptr<PhysicsBody>>> bodies_;
  std::vector<NodeRef> dirty_;
  std::unordered_set<NodeRef> dirtySet_;
  bool listsDirty_ = false;
  // Nodes whose bodies went out with their tree's pending destruction; one moved out of that
  // tree before the end of the frame gets them back.
  std::unordered_set<NodeRef> setAside_;
  uint64_t destructionMarks_ = 0;     // the scene's count when last looked at
  std::vector<PhysicsBody*> moving_;  // dynamic bodies, parents before children
  std::vector<PhysicsBody*> placed_;  // static and kinematic bodies
  std::vector<JointState> joints_;
  bool jointsDirty_ = false;

  std::unordered_set<std::pair<uint64_t, uint64_t>, PairHash> touching_, touchingBefore_;
  std::vector<NewContact> newContacts_;
  std::vector<NewContact> delivering_;
};

}  // namespace ink
