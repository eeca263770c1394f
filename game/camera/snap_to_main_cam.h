// An overlay camera: a second camera that draws exactly the main camera's view over the main
// camera's image, after it and without clearing the picture, so whatever lies on the layers
// of its culling mask shows over the level. It rides on the main camera's node as a child.
#pragma once

#include "platform/render/camera.h"
#include "platform/scene/component.h"

namespace ink {

class SnapToMainCam : public Component {
  INK_COMPONENT(SnapToMainCam)
 public:
  Ref<Camera> mainCam;
  Ref<Camera> thisCam;

  void Fields(FieldVisitor& v) override;

 protected:
  // On creation, once every camera of the scene that is made with it is live: finds both
  // cameras and goes under the main one, or removes itself when there is no second camera to
  // drive (no main camera, none on its node, or its node's is the main camera).
  void Start() override;
  void Update() override;

 private:
  void Follow(const Camera& main, Camera& self);
};

}  // namespace ink
