// The game camera rides along with the squad (or a solo level's runner) on z only: its height,
// its sideways place and its rotation stay as the scene put them, and its distance along z
// stays what it was at start-up.
#pragma once

#include "platform/render/camera.h"
#include "platform/scene/component.h"

namespace ink {

class CameraFollow : public Component {
  INK_COMPONENT(CameraFollow)
 public:
  NodeRef target;     // the node of the squad or the runner
  Ref<Camera> cam;    // on this node; the level manager colours its background
  Vec3 offset{0.0f};  // camera minus target at Init; only z is applied

  void Fields(FieldVisitor& v) override;

  // Once at start-up, with the squad's node.
  void Init(NodeRef target);
  // Rides along with another node at the distance Init measured.
  void Follow(NodeRef target);

 protected:
  // Late, so the squad has already moved this frame.
  void LateUpdate() override;
};

}  // namespace ink
