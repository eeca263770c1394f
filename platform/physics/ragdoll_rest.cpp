#include "platform/physics/ragdoll_rest.h"

#include <glm/geometric.hpp>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void RagdollRest::Fields(FieldVisitor& v) {
  v("stillTime", stillTime, FieldRange{0, 1e6});
  v("stillDistance", stillDistance, FieldRange{0, 1e6});
  v("freezeOutOfView", freezeOutOfView);
}

void RagdollRest::OnEnable() {
  Watch();
}

// The bodies of the tree as it is now, each starting its still time where it stands.
void RagdollRest::Watch() {
  std::vector<RigidBody*> found;
  node().GetComponentsInChildren<RigidBody>(found);
  bodies_.clear();
  for (RigidBody* body : found) bodies_.push_back(Scene::RefTo(*body));
  since_ = Centre();
  still_ = 0.0f;
  resting_ = false;
}

void RagdollRest::Update() {
  if (resting_) {
    // Something woke a body: its joints hold only while both ends move, so the whole tree
    // wakes with it and is watched again.
    const uint64_t thaws = Physics::Of(scene()).ThawCount();
    if (thaws == thawsSeen_) return;
    thawsSeen_ = thaws;
    bool woken = false;
    for (Ref<RigidBody> ref : bodies_) {
      RigidBody* body = scene().Get(ref);
      woken |= body && body->IsLive() && !body->IsFrozen();
    }
    if (!woken) return;
    for (Ref<RigidBody> ref : bodies_) {
      if (RigidBody* body = scene().Get(ref)) body->WakeUp();
    }
    Watch();
  }
  Vec3 centre = Centre();
  if (glm::distance(centre, since_) > stillDistance) {
    since_ = centre;
    still_ = 0.0f;
  } else {
    still_ += scene().time().DeltaTime();
  }
  if (still_ >= stillTime || (freezeOutOfView && OutOfView())) FreezeAll();
}

// The bones' positions weighted by their bodies' masses: a limb that keeps trembling against
// the floor or another body hardly moves it.
Vec3 RagdollRest::Centre() const {
  Vec3 sum{0.0f};
  float mass = 0.0f;
  for (Ref<RigidBody> ref : bodies_) {
    RigidBody* body = scene().Get(ref);
    if (!body) continue;
    sum += body->node().Position() * body->mass;
    mass += body->mass;
  }
  return mass > 0.0f ? sum / mass : node().Position();
}

bool RagdollRest::OutOfView() const {
  Camera* camera = Camera::Main(scene());
  if (!camera || bodies_.empty()) return false;
  const Screen& screen = Screen::Of(scene());
  for (Ref<RigidBody> ref : bodies_) {
    RigidBody* body = scene().Get(ref);
    if (!body) continue;
    Vec3 p = camera->WorldToScreenPoint(body->node().Position(), screen.width, screen.height);
    if (p.z > 0.0f && p.y >= 0.0f) return false;
  }
  return true;
}

void RagdollRest::FreezeAll() {
  for (Ref<RigidBody> ref : bodies_) {
    if (RigidBody* body = scene().Get(ref)) body->Freeze();
  }
  resting_ = true;
  thawsSeen_ = Physics::Of(scene()).ThawCount();
}

}  // namespace ink
