// What developer tools read of the physics world: the touching pairs' contact points, straight
// from Bullet's manifolds as the last step left them.
#include "platform/physics/physics_world.h"

namespace ink {

std::vector<ContactPoint> PhysicsWorld::DebugContacts() const {
  std::vector<ContactPoint> contacts;
  for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
    const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(m);
    for (int c = 0; c < manifold->getNumContacts(); ++c) {
      const btManifoldPoint& point = manifold->getContactPoint(c);
      if (point.getDistance() > 0.0f) continue;  // near, not touching
      contacts.push_back({FromBt(point.getPositionWorldOnB()), FromBt(point.m_normalWorldOnB)});
    }
  }
  return contacts;
}

}  // namespace ink
