/*
 * Gives a scene one physics module and forwards its calls to the PhysicsWorld it owns. FixedStep
 * advances that world, and AfterFixedStep then delivers the contacts, so handlers run once
 * stepping is over.
 */
#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"

namespace ink {

Physics& Physics::Of(Scene& scene) {
  // A second call finds the module added by the first, so components can call this in any order
  // without setup.
  if (Physics* p = scene.module<Physics>()) return *p;
  return scene.AddModule(std::make_unique<Physics>(scene));
}

Physics::Physics(Scene& scene) : world_(std::make_unique<PhysicsWorld>(scene)) {}

// Defined here because destroying the unique_ptr needs the complete PhysicsWorld, which the header
// only declares.
Physics::~Physics() = default;

Vec3 Physics::Gravity() const {
  return world_->Gravity();
}

void Physics::SetGravity(Vec3 gravity) {
  world_->SetGravity(gravity);
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide) {
  world_->SetLayerCollision(layerA, layerB, collide);
}

bool Physics::LayersCollide(int layerA, int layerB) const {
  return world_->LayersCollide(layerA, layerB);
}

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           uint32_t layerMask) {
  return world_->Raycast(origin, direction, maxDistance, layerMask);
}

size_t Physics::BodyCount() {
  return world_->BodyCount();
}

std::vector<ContactPoint> Physics::DebugContacts() const {
  return world_->DebugContacts();
}

size_t Physics::AwakeBodyCount() const {
  return world_->AwakeBodyCount();
}

uint64_t Physics::ThawCount() const {
  return world_->ThawCount();
}

void Physics::FixedStep(float dt) {
  world_->Step(dt);
}

void Physics::AfterFixedStep() {
  world_->DeliverContacts();
}

}  // namespace ink
