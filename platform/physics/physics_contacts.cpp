// First contacts: touching pairs are compared with the last step's after each step, and each
// new one is reported to both nodes once the step is over, with where it touched.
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

// The point of the manifold that reaches deepest (the first of equals). A body of several
// colliders has a manifold for each; the first one touching speaks for the pair.
const btManifoldPoint& Deepest(const btPersistentManifold& manifold) {
  int deepest = 0;
  for (int p = 1; p < manifold.getNumContacts(); ++p) {
    if (manifold.getContactPoint(p).getDistance() <
        manifold.getContactPoint(deepest).getDistance()) {
      deepest = p;
    }
  }
  return manifold.getContactPoint(deepest);
}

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
    // Read now, while the bodies are the ones Bullet touched: handlers run later, and may
    // rebuild or remove them first.
    const btManifoldPoint& point = Deepest(*manifold);
    // Bullet's normal lies on body 1, pointing towards body 0. Each side is told of the other.
    Vec3 normal = FromBt(point.m_normalWorldOnB);
    Collision to0 = Touching(*manifold->getBody1(), point.m_partId1, point.m_index1,
                             FromBt(point.getPositionWorldOnB()), normal);
    Collision to1 = Touching(*manifold->getBody0(), point.m_partId0, point.m_index0,
                             FromBt(point.getPositionWorldOnA()), -normal);
    if (a->serial < b->serial) {
      newContacts_.push_back({a->node, b->node, to0, to1});
    } else {
      newContacts_.push_back({b->node, a->node, to1, to0});
    }
  }
}

// What the other side of a contact reads as at that point, as a raycast hitting it there would.
Collision PhysicsWorld::Touching(const btCollisionObject& other, int shapePart, int index,
                                 Vec3 point, Vec3 normal) const {
  RaycastHit hit;
  FillHit(&other, shapePart, index, point, normal, 0.0f, hit);
  Collision collision;
  collision.other = static_cast<const PhysicsBody*>(other.getUserPointer())->node;
  collision.collider = hit.collider;
  collision.point = point;
  collision.normal = normal;
  collision.hasTextureCoord = hit.hasTextureCoord;
  collision.textureCoord = hit.textureCoord;
  return collision;
}

void PhysicsWorld::DeliverContacts() {
  // Handlers may do anything but step: deactivate, destroy, add bodies. Each report looks
  // its node and components up again.
  delivering_.swap(newContacts_);
  for (const NewContact& contact : delivering_) {
    Deliver(contact.a, contact.toA);
    Deliver(contact.b, contact.toB);
  }
  delivering_.clear();
}

void PhysicsWorld::Deliver(NodeRef to, const Collision& collision) {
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
    c->OnCollisionEnter(collision);
  }
}

}  // namespace ink
