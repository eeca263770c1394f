#include "platform/physics/ragdoll_rest.h"

#include <glm/geometric.hpp>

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
  since_.clear();
  for (RigidBody* body : found) {
    bodies_.push_back(Scene::RefTo(*body));
    since_.push_back(body->node().Position());
  }
  still_ = 0.0f;
  resting_ = false;
}

void RagdollRest::Update() {
  if (resting_) {
    // Something woke a body: the whole tree is watched again.
    for (Ref<RigidBody> ref : bodies_) {
      RigidBody* body = scene().Get(ref);
      if (body && body->IsLive() && !body->IsFrozen()) {
        Watch();
        break;
      }
    }
    if (resting_) return;
  }
  bool moved = false;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    RigidBody* body = scene().Get(bodies_[i]);
    if (!body) continue;
    Vec3 at = body->node().Position();
    if (glm::distance(at, since_[i]) > stillDistance) moved = true;
  }
  if (moved) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
      if (RigidBody* body = scene().Get(bodies_[i])) since_[i] = body->node().Position();
    }
    still_ = 0.0f;
  } else {
    still_ += scene().time().DeltaTime();
  }
  if (still_ >= stillTime || (freezeOutOfView && OutOfView())) FreezeAll();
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
}

}  // namespace ink
