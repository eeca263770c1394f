// The physics world of a scene, over Bullet: it steps in the scene's fixed steps, keeps the
// bodies of live colliders and rigid bodies in step with their nodes, filters pairs by layer,
// answers raycasts and reports first contacts after each step.
//
// Per fixed step: pending body changes are built -> node moves reach static and kinematic
// bodies (and teleport dynamic ones) -> one Bullet step of exactly dt -> dynamic bodies
// write their pose to their node -> touching pairs are compared with the last step's.
// AfterFixedStep then calls OnCollisionEnter(collision) on every live component of both nodes
// of each new pair, outside Bullet, so handlers may deactivate or destroy anything; a node
// that is inactive or being destroyed by the time its turn comes is skipped. Each side's
// Collision names the other node and the collider it touched, the deepest point of the pair's
// contact on the other's surface, the normal from the other towards itself, and the texture
// coordinate there where the surface has one; all are read within the step, when the pair
// first touched (platform/scene/collision.h).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/raycast_hit.h"
#include "platform/scene/collision.h"
#include "platform/scene/scene.h"

namespace ink {

class PhysicsWorld;

struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
};

class Physics : public SceneModule {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  // The scene's physics, added on first use.
  static Physics& Of(Scene& scene);

  explicit Physics(Scene& scene);
  ~Physics() override;

  Vec3 Gravity() const;
  void SetGravity(Vec3 gravity);

  // Layers 0..31; every pair collides until switched off. The pair is dropped in the
  // broadphase, so such bodies pass through each other without ever being tested.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  // The nearest hit along the ray, against colliders whose node's layer is in the mask
  // (bit i = layer i). A zero direction or a negative length hits nothing. A ray starting
  // inside a convex collider does not hit that collider. Static and kinematic colliders are
  // hit where their nodes are now; dynamic bodies where the last step left them.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                                    uint32_t layerMask = kAllLayers);

  // Collision objects in the world right now (after pending changes are built).
  size_t BodyCount();
  // For developer tools: the contact points of every touching pair after the last step,
  // each a point on one of the two surfaces and the normal there.
  std::vector<ContactPoint> DebugContacts() const;
  // Dynamic bodies awake after the last step: what the next step has to simulate.
  size_t AwakeBodyCount() const;

  // Goes up whenever a frozen body moves again or is removed (RigidBody::Freeze): whoever
  // watches frozen bodies need only look at them again when it has changed.
  uint64_t ThawCount() const;

  // For the physics components: the world behind this module.
  PhysicsWorld& world() { return *world_; }

  void FixedStep(float dt) override;
  void AfterFixedStep() override;

 private:
  std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace ink
