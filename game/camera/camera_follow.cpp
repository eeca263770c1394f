#include "game/camera/camera_follow.h"

#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void CameraFollow::Fields(FieldVisitor& v) {
  if (!v.IsReading()) {
    v("target", target);
    v("cam", cam);
    v("offset", offset);
  }
}

void CameraFollow::Init(NodeRef target_) {
  if (Camera* camera = node().GetComponent<Camera>()) cam = Scene::RefTo(*camera);
  target = target_;
  if (Node* t = scene().Get(target)) offset = node().Position() - t->Position();
}

void CameraFollow::Follow(NodeRef target_) {
  target = target_;
}

// Until Init, or once the squad's node is gone, the camera stays where it is.
void CameraFollow::LateUpdate() {
  const Node* t = scene().Get(target);
  if (!t) return;
  Vec3 position = node().Position();
  position.z = t->Position().z + offset.z;
  node().SetPosition(position);
}

}  // namespace ink
