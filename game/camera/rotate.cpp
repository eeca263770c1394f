#include "game/camera/rotate.h"

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void Rotate::Fields(FieldVisitor& v) {
  v("_speed", _speed);
  v("rotationAxis", rotationAxis);
}

void Rotate::Update() {
  Vec3 around;
  switch (rotationAxis) {
    case axis::x:
      around = {1.0f, 0.0f, 0.0f};
      break;
    case axis::y:
      around = {0.0f, 1.0f, 0.0f};
      break;
    case axis::z:
      around = {0.0f, 0.0f, 1.0f};
      break;
    default:
      return;  // not an axis: nothing turns
  }
  float degrees = _speed * scene().time().DeltaTime();
  // About its own axis: the turn comes after the node's own rotation.
  Node& n = node();
  n.SetLocalRotation(
      glm::normalize(n.LocalRotation() * glm::angleAxis(glm::radians(degrees), around)));
}

}  // namespace ink
