// First contacts: touching pairs are compared with the last step's after each step, and the
// new ones are reported to both nodes once the step is over.
#include <algorithm>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

// Manifold points stay in Bullet's cache a little before and after touching; only these
// count as contact.
constexpr float kTouchDistance = 0.005f;

}  // namespace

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

}  // namespace ink
