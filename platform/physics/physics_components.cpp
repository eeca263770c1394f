#include "platform/physics/physics_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/ragdoll_rest.h"
#include "platform/physics/rigid_body.h"

namespace ink {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<RigidBody>();
  registry.Register<BoxCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<MeshCollider>();
  registry.Register<ConeTwistJoint>();
  registry.Register<HingeJoint>();
  registry.Register<RagdollRest>();
}

// Physics has no asset kinds of its own: mesh colliders use the render module's meshes.
void RegisterPhysicsAssets(Content&) {}

}  // namespace ink
