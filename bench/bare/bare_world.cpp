// The bare world: the dump's live colliders, rigid bodies and joints become Bullet objects as
// the game would build them, its live nav agents join a DetourCrowd on the level's tile with
// the game's agent parameters and walk to the points their characters follow.
#include "bench/bare/bare_world.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <numbers>
#include <unordered_map>

namespace bare {
namespace {

using nlohmann::json;

constexpr float kStep = 0.02f;
constexpr int kMaxStepsPerFrame = 8;
// Lets a frame that falls short of a step by float rounding still get it: 0.01995 seconds counts
// as one step.
constexpr float kStepTolerance = 1e-4f;
// Floor for shape sizes, so that a zero size or scale does not make a degenerate shape.
constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;
constexpr float kRad = std::numbers::pi_v<float> / 180.0f;
constexpr int kMaxAgents = 128;
constexpr float kMaxAgentRadius = 2.0f;
// Half extents of the box searched for navmesh around a target point: 4, 3 and 4 units.
constexpr float kReach[3] = {2.0f * kMaxAgentRadius, 1.5f * kMaxAgentRadius,
                             2.0f * kMaxAgentRadius};

btVector3 Vec(const json& a) {
  return {a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()};
}

// Degrees, turned about z, then x, then y.
btQuaternion Rotation(const json& a) {
  btVector3 d = Vec(a) * kRad;
  btQuaternion qx(btVector3(1, 0, 0), d.x()), qy(btVector3(0, 1, 0), d.y());
  btQuaternion qz(btVector3(0, 0, 1), d.z());
  return qy * qx * qz;
}

btVector3 Abs(const btVector3& v) {
  return {std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())};
}

// The game's per-second drag as Bullet's damping at the fixed step.
float DampingFor(float drag) {
  // Written as a negation so that NaN gives no damping either.
  if (!(drag > 0.0f)) return 0.0f;
  // Bullet scales velocity by (1 - damping)^step, so this is solved for a factor of 1 / (1 + drag
  // * step) per step. Drag 1 gives 1 - 1.02^-50, about 0.63, and each step then keeps 1 / 1.02 of
  // the velocity.
  return std::clamp(1.0f - std::pow(1.0f + drag * kStep, -1.0f / kStep), 0.0f, 1.0f);
}

// A node of the dump's tree, laid out flat. `data` points into the parsed dump, which lives only
// until FromDump returns, so it is for use during Build alone. `scale` is the product of the
// absolute scales from the root down.
struct DumpNode {
  const json* data = nullptr;
  int parent = -1;
  std::string path;
  btTransform pose;
  btVector3 scale{1, 1, 1};
  int layer = 0;
  bool active = false;
};

// A collision object with all that it points to. Bullet keeps raw pointers to shapes, index arrays
// and vertices, so they are owned here beside the object. `offset` leads from the node to the
// object's origin: a lone shape's centre, identity for a compound. rigid() is null for a static
// collider.
struct Body {
  int node = -1;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<TriangleMesh>> meshes;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> arrays;
  std::unique_ptr<btCollisionObject> object;
  btTransform offset = btTransform::getIdentity();
  btRigidBody* rigid() const { return btRigidBody::upcast(object.get()); }
};

// Pairs a slot in the crowd with the index of its node in nodes_.
struct Agent {
  int index = -1;
  int node = -1;
};

// Lets a pair through when Bullet's groups and masks agree both ways and the layer bit is set:
// layers 3 and 5 need bit 5 of row 3. Only the first object's row is read, so the rows must be
// symmetric for the answer not to depend on the order of the pair.
class LayerFilter : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const uint32_t* rows) : rows_(rows) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
      return false;
    }
    int la = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex();
    int lb = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex();
    return (rows_[la & 31] >> (lb & 31)) & 1u;
  }

 private:
  const uint32_t* rows_;
};

// As the game's world: no predictive contacts for swept bodies.
struct ClampingWorld : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void createPredictiveContacts(btScalar) override {}
};

const json* Fields(const json& component) {
  auto it = component.find("fields");
  return it == component.end() ? nullptr : &*it;
}

// A missing key gives the fallback; a value that is not a number throws, which FromDump turns into
// an error.
float Float(const json& fields, const char* key, float otherwise) {
  auto it = fields.find(key);
  return it == fields.end() ? otherwise : it->get<float>();
}

// The whole simulation. Build flattens the dump into nodes_, then makes bodies, joints and the
// crowd from it, and the rest of the class refers to nodes by their index there. Frame moves the
// agents first and steps the physics after, so static colliders carried by agents are in place
// before contacts are found. Build runs once, before the first Frame.
class BareWorld final : public World {
 public:
  explicit BareWorld(const Settings& settings) : settings_(settings) {
    std::memcpy(rows_, settings.layerRows, sizeof(rows_));
    broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    // Pairs are then looked for once per step, not at each change of a box.
    broadphase_.m_deferedcollide = true;
    world_.setGravity(btVector3(settings.gravity[0], settings.gravity[1], settings.gravity[2]));
    // Only active objects get their boxes refreshed in a step, so whatever moves a sleeping static
    // must refresh its box itself, as FollowAgents does.
    world_.setForceUpdateAllAabbs(false);
  }
  ~BareWorld() override {
    // Constraints go first, since removing one still touches its two bodies. The objects must
    // leave the world here: bodies_ is destroyed before world_, whose destructor would otherwise
    // walk freed objects.
    for (auto& c : constraints_) world_.removeConstraint(c.get());
    for (auto& body : bodies_) {
      if (btRigidBody* rigid = body->rigid()) {
        world_.removeRigidBody(rigid);
      } else {
        world_.removeCollisionObject(body->object.get());
      }
    }
    if (crowd_) dtFreeCrowd(crowd_);
    if (query_) dtFreeNavMeshQuery(query_);
    if (mesh_) dtFreeNavMesh(mesh_);
  }

  // Returns an error text, empty on success, and lets JSON exceptions pass to FromDump. Inactive
  // nodes are flattened too, so that references to them still resolve, but nothing is built from
  // them.
  std::string Build(const json& dump) {
    for (const json& root : dump.at("roots")) Flatten(root, -1);
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].active) BuildNode(int(i));
    }
    // A second pass, because a joint may name a body whose node comes later in the tree.
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].active) BuildJoints(int(i));
    }
    if (!settings_.navTile.empty()) {
      if (std::string error = BuildCrowd(); !error.empty()) return error;
    }
    return {};
  }

  void Frame(float seconds) override {
    if (crowd_) {
      crowd_->update(seconds, nullptr);
      FollowAgents();
    }
    accumulator_ += seconds;
    // At 1/60 second a frame the first frame owes no step (0.0167), the second owes one (0.0333)
    // and leaves 0.0133; six frames make five steps.
    int owed = int(std::floor((accumulator_ + kStepTolerance) / kStep));
    if (owed > kMaxStepsPerFrame) {
      // Time beyond the limit is dropped, so one long frame does not burden the next ones: 0.25
      // seconds owes 12 steps, runs 8 and keeps only the 0.01 left over.
      accumulator_ = std::fmod(accumulator_, kStep);
      owed = kMaxStepsPerFrame;
    } else {
      // The tolerance can grant a step slightly early, which would leave a negative remainder.
      accumulator_ = std::max(0.0f, accumulator_ - float(owed) * kStep);
    }
    // With zero substeps Bullet advances by exactly the time given and keeps no accumulator of its
    // own.
    for (int i = 0; i < owed; ++i) world_.stepSimulation(kStep, 0, kStep);
  }

  // Kinematic bodies are in neither count, and statics are counted per collider, not per node.
  Counts Count() const override {
    Counts counts;
    for (const auto& body : bodies_) {
      btRigidBody* rigid = body->rigid();
      if (rigid && !rigid->isStaticOrKinematicObject()) {
        ++counts.bodies;
        counts.awake += rigid->isActive() ? 1 : 0;
      } else if (!rigid) {
        ++counts.statics;
      }
    }
    counts.joints = int(constraints_.size());
    counts.agents = int(agents_.size());
    return counts;
  }

 private:
  // Adds the node before its children, so a parent's path and scale are ready when a child reads
  // them. Pose comes from the dump's world values; only scale is accumulated: a parent at 2 and a
  // child at -0.5 give 1.
  void Flatten(const json& node, int parent) {
    DumpNode n;
    n.data = &node;
    n.parent = parent;
    n.path = (parent >= 0 ? nodes_[size_t(parent)].path : std::string()) + "/" +
             node.at("name").get<std::string>();
    n.pose = btTransform(Rotation(node.at("worldRotation")), Vec(node.at("worldPosition")));
    btVector3 local = Abs(Vec(node.at("scale")));
    n.scale = parent >= 0 ? nodes_[size_t(parent)].scale * local : local;
    n.layer = std::clamp(node.at("layer").get<int>(), 0, 31);
    n.active = node.at("activeInHierarchy").get<bool>();
    int index = int(nodes_.size());
    nodes_.push_back(n);
    // Of nodes with equal paths, emplace keeps the first one.
    byPath_.emplace(n.path, index);
    for (const json& child : node.at("children")) Flatten(child, index);
  }

  // The node that a reference names: of equal paths, the nearest one above `from`.
  int Resolve(const std::string& path, int from) const {
    // Two siblings named Enemy share a path, and byPath_ knows only the first. Walking up from the
    // referring node, itself included, lets a reference from inside the second find its own. The
    // result is -1 when no node has the path.
    for (int at = from; at >= 0; at = nodes_[size_t(at)].parent) {
      if (nodes_[size_t(at)].path == path) return at;
    }
    auto it = byPath_.find(path);
    return it == byPath_.end() ? -1 : it->second;
  }

  // The enabled components of the given types, in the dump's order; one without an "enabled" key
  // counts as enabled. The pointers lead into the dump.
  static std::vector<const json*> Live(const json& node, std::initializer_list<const char*> types) {
    std::vector<const json*> out;
    for (const json& c : node.at("components")) {
      if (!c.value("enabled", true)) continue;
      const std::string type = c.at("type").get<std::string>();
      for (const char* t : types) {
        if (type == t) out.push_back(&c);
      }
    }
    return out;
  }

  // The collider's shape, scaled, with its centre in `local`; null when it has none.
  std::unique_ptr<btCollisionShape> Shape(const json& collider, const btVector3& scale, Body& body,
                                          btTransform& local) {
    const std::string type = collider.at("type").get<std::string>();
    const json& f = *Fields(collider);
    local.setIdentity();
    if (f.contains("center")) local.setOrigin(Vec(f.at("center")) * scale);
    if (type == "BoxCollider") {
      // The size is in full edges and Bullet wants halves: an edge of 2 at scale 3 gives 3.
      btVector3 half = Abs(Vec(f.at("size"))) * scale * 0.5f;
      half.setMax(btVector3(kMinExtent, kMinExtent, kMinExtent));
      return std::make_unique<btBoxShape>(half);
    }
    if (type == "SphereCollider") {
      // A sphere cannot be stretched, so the largest axis of the scale decides.
      float s = std::max({scale.x(), scale.y(), scale.z()});
      return std::make_unique<btSphereShape>(
          std::max(std::fabs(Float(f, "radius", 0.5f)) * s, kMinExtent));
    }
    if (type == "CapsuleCollider") {
      int axis = std::clamp(f.value("direction", 1), 0, 2);
      float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      float radius = std::max(std::fabs(Float(f, "radius", 0.5f)) * across, kMinExtent);
      // Bullet's length leaves out the two caps: height 2 with radius 0.5 gives 1. A height below
      // the diameter gives 0, which is a sphere.
      float length =
          std::max(std::fabs(Float(f, "height", 2.0f)) * scale[axis] - 2.0f * radius, 0.0f);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, length);
      if (axis == 1) return std::make_unique<btCapsuleShape>(radius, length);
      return std::make_unique<btCapsuleShapeZ>(radius, length);
    }
    std::string name = f.value("mesh", std::string());
    if (name.rfind("asset:", 0) == 0) name = name.substr(6);
    auto mesh = std::make_unique<TriangleMesh>();
    // Any type not handled above ends here as a mesh. Without a loader, or with less than one
    // triangle, there is no shape and the caller leaves the collider out.
    if (!settings_.mesh || !settings_.mesh(name, *mesh) || mesh->indices.size() < 3) return nullptr;
    // The array reads the mesh's vectors in place. Moving the unique_ptr into the body below
    // leaves those vectors where they are.
    auto array = std::make_unique<btTriangleIndexVertexArray>(
        int(mesh->indices.size() / 3), mesh->indices.data(), int(3 * sizeof(int)),
        int(mesh->positions.size() / 3), mesh->positions.data(), int(3 * sizeof(float)));
    btVector3 scaling = scale;
    scaling.setMax(btVector3(kMinExtent, kMinExtent, kMinExtent));
    // Must come before the shape is made, which builds its tree from the scaled vertices.
    array->setScaling(scaling);
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    body.meshes.push_back(std::move(mesh));
    body.arrays.push_back(std::move(array));
    return shape;
  }

  // Without a RigidBody each collider becomes a static object of its own; with one, the first
  // RigidBody takes the node's colliders together. Colliders on child nodes are not gathered into
  // it.
  void BuildNode(int index) {
    const DumpNode& node = nodes_[size_t(index)];
    auto colliders =
        Live(*node.data, {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"});
    auto bodies = Live(*node.data, {"RigidBody"});
    if (bodies.empty()) {
      for (const json* collider : colliders) BuildStatic(index, *collider);
    } else {
      BuildRigid(index, *Fields(*bodies[0]), colliders);
    }
  }

  // Must run before the object is added to the world, which takes its box from the transform at
  // that moment. The user index carries the layer to LayerFilter.
  void Place(Body& body, int index) {
    const DumpNode& node = nodes_[size_t(index)];
    body.node = index;
    body.object->setUserIndex(node.layer);
    body.object->setWorldTransform(node.pose * body.offset);
    // A kinematic body's velocity is derived from the change since this transform; left at
    // identity, it would seem to leap from the origin in the first step.
    body.object->setInterpolationWorldTransform(body.object->getWorldTransform());
  }

  void BuildStatic(int index, const json& collider) {
    auto body = std::make_unique<Body>();
    auto shape = Shape(collider, nodes_[size_t(index)].scale, *body, body->offset);
    if (!shape) return;
    body->object = std::make_unique<btCollisionObject>();
    body->object->setCollisionShape(shape.get());
    body->object->setCollisionFlags(body->object->getCollisionFlags() |
                                    btCollisionObject::CF_STATIC_OBJECT);
    body->shapes.push_back(std::move(shape));
    Place(*body, index);
    // Statics are masked from each other, so no pairs are kept between them.
    world_.addCollisionObject(body->object.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // Asleep, the object is passed over when the world refreshes boxes each step.
    body->object->setActivationState(ISLAND_SLEEPING);
    staticsOf_[index].push_back(body.get());
    bodies_.push_back(std::move(body));
  }

  void BuildRigid(int index, const json& rb, const std::vector<const json*>& colliders) {
    auto body = std::make_unique<Body>();
    std::vector<btTransform> locals;
    for (const json* collider : colliders) {
      // Bullet's triangle mesh shape is for objects that do not move.
      if (collider->at("type") == "MeshCollider") continue;
      btTransform local;
      if (auto shape = Shape(*collider, nodes_[size_t(index)].scale, *body, local)) {
        body->shapes.push_back(std::move(shape));
        locals.push_back(local);
      }
    }
    // With no shape the body can still fall and hold joints. A lone shape is used directly, with
    // the object's origin, and so its centre of mass, at the shape's centre: centre (0, 1, 0) puts
    // the object one unit above an unrotated node. Several shapes go into a compound around the
    // node's origin.
    btCollisionShape* shape = nullptr;
    if (body->shapes.empty()) {
      body->shapes.push_back(std::make_unique<btEmptyShape>());
      shape = body->shapes.back().get();
    } else if (body->shapes.size() == 1) {
      body->offset = locals[0];
      shape = body->shapes[0].get();
    } else {
      auto compound = std::make_unique<btCompoundShape>(false, int(body->shapes.size()));
      for (size_t i = 0; i < locals.size(); ++i) {
        compound->addChildShape(locals[i], body->shapes[i].get());
      }
      shape = compound.get();
      body->shapes.push_back(std::move(compound));
    }
    const bool kinematic = rb.value("isKinematic", false);
    const float mass = std::max(Float(rb, "mass", 1.0f), kMinMass);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    // Mass 0 marks a body that forces do not move, hence kinematic ones get it, and hence a dumped
    // mass of 0 is raised to kMinMass for the others.
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.0f : mass, nullptr, shape, inertia);
    body->object = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *body->rigid();
    if (kinematic) {
      rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Keeps the body from being put to sleep for lack of motion.
      rigid.setActivationState(DISABLE_DEACTIVATION);
    }
    // Without this flag, adding the body to the world would overwrite the gravity chosen on the
    // next line.
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(rb.value("useGravity", true) ? world_.getGravity() : btVector3(0, 0, 0));
    rigid.setDamping(DampingFor(Float(rb, "drag", 0.0f)),
                     DampingFor(Float(rb, "angularDrag", 0.05f)));
    if (rb.value("continuousCollision", false) && !locals.empty()) {
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 half = (hi - lo) * 0.5f;
      float radius = std::max(std::min({half.x(), half.y(), half.z()}), kMinExtent);
      // Sweeping starts when a step moves the body further than its smallest half extent. A box
      // with halves 0.5, 0.1 and 0.3 is swept beyond 0.1, by a sphere of 0.09 that fits inside it.
      rigid.setCcdMotionThreshold(radius);
      rigid.setCcdSweptSphereRadius(radius * 0.9f);
    }
    Place(*body, index);
    if (locals.empty()) {
      // Group and mask 0 make LayerFilter turn down every pair of a body without shapes.
      world_.addRigidBody(&rigid, 0, 0);
    } else {
      world_.addRigidBody(&rigid);
    }
    rigidOf_[index] = body.get();
    bodies_.push_back(std::move(body));
  }

  // A joint is made only between two different live rigid bodies. An unresolved reference gives
  // -1, which is not a key of rigidOf_, so it is skipped like a node without a body.
  void BuildJoints(int index) {
    auto mine = rigidOf_.find(index);
    if (mine == rigidOf_.end()) return;
    for (const json* joint : Live(*nodes_[size_t(index)].data, {"ConeTwistJoint", "HingeJoint"})) {
      const json& f = *Fields(*joint);
      const json& ref = f.at("connectedBody");
      if (!ref.is_object()) continue;
      auto other = rigidOf_.find(Resolve(ref.at("node").get<std::string>(), index));
      if (other == rigidOf_.end() || other->second == mine->second) continue;
      Join(index, *joint, f, *mine->second, *other->second);
    }
  }

  // Builds one joint frame in world space from the node's anchor and axis, then expresses it
  // relative to each object. Using the objects' transforms, not the nodes', takes the shape offset
  // into account. Both frames coincide at the dumped pose, so that pose is the joint's zero angle.
  void Join(int index, const json& joint, const json& f, Body& a, Body& b) {
    const DumpNode& node = nodes_[size_t(index)];
    btVector3 anchor = node.pose(Vec(f.at("anchor")) * node.scale);
    btVector3 axis = quatRotate(node.pose.getRotation(), Vec(f.at("axis")));
    axis = axis.length() > 1e-6f ? axis.normalized() : btVector3(1, 0, 0);
    const bool hinge = joint.at("type") == "HingeJoint";
    // The helper must not be near parallel to the axis, or the cross product would vanish. Axis
    // (0, 1, 0) takes helper z, which gives side (1, 0, 0) and third (0, 0, 1).
    btVector3 helper = std::fabs(axis.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(0, 0, 1);
    btVector3 side = axis.cross(helper).normalized();
    btVector3 third = side.cross(axis);
    // Bullet's hinge turns about the frame's z and its cone twists about x, so the axis goes
    // there. Both orders are right-handed.
    btVector3 x = hinge ? third : axis, y = hinge ? side : third, z = hinge ? axis : side;
    // The constructor takes rows, so the three vectors are laid out as columns.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btTransform frame(basis, anchor);
    btTransform inA = a.object->getWorldTransform().inverse() * frame;
    btTransform inB = b.object->getWorldTransform().inverse() * frame;
    std::unique_ptr<btTypedConstraint> made;
    if (hinge) {
      auto c = std::make_unique<btHingeConstraint>(*a.rigid(), *b.rigid(), inA, inB);
      c->setLimit(Float(f, "lowerLimit", -90.0f) * kRad, Float(f, "upperLimit", 90.0f) * kRad);
      made = std::move(c);
    } else {
      auto c = std::make_unique<btConeTwistConstraint>(*a.rigid(), *b.rigid(), inA, inB);
      c->setLimit(Float(f, "swingSpan1", 45.0f) * kRad, Float(f, "swingSpan2", 45.0f) * kRad,
                  Float(f, "twistSpan", 30.0f) * kRad);
      made = std::move(c);
    }
    // The flag turns off collisions between the two joined bodies. The world does not own the
    // constraint; constraints_ does.
    world_.addConstraint(made.get(), true);
    constraints_.push_back(std::move(made));
  }

  std::string BuildCrowd() {
    // The mesh will release the tile with Detour's own allocator, so a copy is made with dtAlloc.
    // When init fails the mesh has not taken it, and it is freed here; the destructor frees the
    // rest.
    auto* tile = static_cast<unsigned char*>(dtAlloc(int(settings_.navTile.size()), DT_ALLOC_PERM));
    std::memcpy(tile, settings_.navTile.data(), settings_.navTile.size());
    mesh_ = dtAllocNavMesh();
    if (dtStatusFailed(mesh_->init(tile, int(settings_.navTile.size()), DT_TILE_FREE_DATA))) {
      dtFree(tile);
      return "Detour refused the navmesh tile";
    }
    query_ = dtAllocNavMeshQuery();
    crowd_ = dtAllocCrowd();
    if (dtStatusFailed(query_->init(mesh_, 2048)) ||
        !crowd_->init(kMaxAgents, kMaxAgentRadius, mesh_)) {
      return "the crowd could not be made";
    }
    const unsigned char sampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
      // Preset 0 is read again after it has been rewritten, which does no harm: the four fields
      // changed are set anew for each preset.
      dtObstacleAvoidanceParams params = *crowd_->getObstacleAvoidanceParams(0);
      params.velBias = 0.5f;
      params.adaptiveDivs = sampling[i][0];
      params.adaptiveRings = sampling[i][1];
      params.adaptiveDepth = sampling[i][2];
      crowd_->setObstacleAvoidanceParams(i, &params);
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].active) AddAgents(int(i));
    }
    return {};
  }

  void AddAgents(int index) {
    const DumpNode& node = nodes_[size_t(index)];
    for (const json* agent : Live(*node.data, {"NavAgent"})) {
      const json& f = *Fields(*agent);
      dtCrowdAgentParams p{};
      // The crowd is made for agents up to kMaxAgentRadius, so a larger radius is cut to it.
      p.radius = std::clamp(Float(f, "radius", 0.4f), 0.01f, kMaxAgentRadius);
      p.height = std::max(Float(f, "height", 2.0f), 0.01f);
      p.maxAcceleration = std::max(Float(f, "acceleration", 8.0f), 0.0f);
      p.maxSpeed = std::max(Float(f, "speed", 3.5f), 0.0f);
      // Both ranges grow with the radius: 0.4 gives 4.8 for neighbours and 12 for path shortcuts.
      p.collisionQueryRange = p.radius * 12.0f;
      p.pathOptimizationRange = p.radius * 30.0f;
      p.separationWeight = 2.0f;
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
      // The second sampling row of BuildCrowd: 5 divisions, 2 rings, depth 2.
      p.obstacleAvoidanceType = 1;
      btVector3 at = node.pose.getOrigin();
      float position[3] = {at.x(), at.y(), at.z()};
      int slot = crowd_->addAgent(position, &p);
      // The crowd is full at kMaxAgents; further agents are left out of the count too.
      if (slot < 0) continue;
      agents_.push_back({slot, index});
      Target(slot, index);
    }
  }

  // Where the agent's character runs: the node named by a "followingPoint" of its node.
  void Target(int slot, int index) {
    // The first component whose point resolves decides, even if no navmesh lies near that point.
    // The target is requested once, at the point's dumped position; an agent without one gets no
    // move request.
    for (const json& c : nodes_[size_t(index)].data->at("components")) {
      const json* f = Fields(c);
      if (!f || !f->contains("followingPoint") || !f->at("followingPoint").is_string()) continue;
      int point = Resolve(f->at("followingPoint").get<std::string>(), index);
      if (point < 0) continue;
      btVector3 p = nodes_[size_t(point)].pose.getOrigin();
      float want[3] = {p.x(), p.y(), p.z()}, onMesh[3];
      dtPolyRef ref = 0;
      dtQueryFilter filter;
      // The search also succeeds when it finds nothing, leaving the reference at 0, so both are
      // tested.
      if (dtStatusSucceed(query_->findNearestPoly(want, kReach, &filter, &ref, onMesh)) && ref) {
        crowd_->requestMoveTarget(slot, ref, onMesh);
      }
      return;
    }
  }

  // The agent's node goes where its crowd agent went, taking its static colliders along.
  void FollowAgents() {
    for (const Agent& agent : agents_) {
      const float* p = crowd_->getAgent(agent.index)->npos;
      DumpNode& node = nodes_[size_t(agent.node)];
      // Only the position follows the crowd; the node keeps its dumped rotation.
      node.pose.setOrigin(btVector3(p[0], p[1], p[2]));
      for (Body* body : staticsOf_[agent.node]) {
        body->object->setWorldTransform(node.pose * body->offset);
        // The statics sleep, so the world would go on using their old boxes without this.
        world_.updateSingleAabb(body->object.get());
      }
    }
  }

  Settings settings_;
  uint32_t rows_[32];
  LayerFilter filter_{rows_};
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  // Declared after the parts it is built on, so that it is destroyed before them.
  ClampingWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  std::vector<DumpNode> nodes_;
  std::unordered_map<std::string, int> byPath_;
  std::vector<std::unique_ptr<Body>> bodies_;
  // Both maps go from node index to bodies owned by bodies_; each Body has its own allocation, so
  // the pointers hold while that vector grows.
  std::unordered_map<int, Body*> rigidOf_;
  std::unordered_map<int, std::vector<Body*>> staticsOf_;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtCrowd* crowd_ = nullptr;
  std::vector<Agent> agents_;
  // Seconds not yet simulated, less than one step between frames.
  float accumulator_ = 0.0f;
};

}  // namespace

// By default each layer collides with every layer.
Settings::Settings() {
  std::fill(std::begin(layerRows), std::end(layerRows), 0xffffffffu);
}

// On any failure the world is null, the error text is set, and a half-built world is destroyed on
// the way out.
Built World::FromDump(const std::string& dumpJson, const Settings& settings) {
  // With exceptions off, text that does not parse gives a discarded value, tested below.
  json dump = json::parse(dumpJson, nullptr, false);
  if (dump.is_discarded() || !dump.is_object() || !dump.contains("roots")) {
    return {nullptr, "not a scene dump"};
  }
  auto world = std::make_unique<BareWorld>(settings);
  // Missing keys and wrong types throw from deep inside Build; they end here as one error text.
  try {
    if (std::string error = world->Build(dump); !error.empty()) return {nullptr, error};
  } catch (const json::exception& e) {
    return {nullptr,
            std::string("a node or component is not as a scene dump writes it: ") + e.what()};
  }
  return {std::move(world), {}};
}

}  // namespace bare
