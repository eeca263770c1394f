#include "game/camera/snap_to_main_cam.h"

#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void SnapToMainCam::Fields(FieldVisitor& v) {
  if (!v.IsReading()) {
    v("mainCam", mainCam);
    v("thisCam", thisCam);
  }
}

void SnapToMainCam::Start() {
  Scene& s = scene();
  Camera* main = Camera::Main(s);
  Camera* self = node().GetComponent<Camera>();
  mainCam = Scene::RefTo(main);
  thisCam = Scene::RefTo(self);
  if (!main || !self || main == self) {
    s.DestroyComponent(Handle());
    return;
  }
  node().SetParent(main->NodeHandle(), false);
  Follow(*main, *self);
}

void SnapToMainCam::Update() {
  Camera* main = scene().Get(mainCam);
  Camera* self = scene().Get(thisCam);
  if (main && self) Follow(*main, *self);
}

// The renderer has one rendering path (forward) and neither occlusion culling nor HDR, so
// the view is the projection's fields, the viewport and the node's place.
void SnapToMainCam::Follow(const Camera& main, Camera& self) {
  self.clear = CameraClear::DepthOnly;
  self.orthographic = main.orthographic;
  self.orthographicSize = main.orthographicSize;
  self.fieldOfView = main.fieldOfView;
  self.keepWidthBelowAspect = main.keepWidthBelowAspect;
  self.nearClip = main.nearClip;
  self.farClip = main.farClip;
  self.viewport = main.viewport;
  self.depth = main.depth + 1.0f;
  Node& n = node();
  n.SetLocalPosition(Vec3(0.0f));
  n.SetLocalRotation(kQuatIdentity);
  n.SetLocalScale(Vec3(1.0f));
}

}  // namespace ink
