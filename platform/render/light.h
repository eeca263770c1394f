// The scene's sun: one directional light shining along its node's +z, the ambient light
// that fills the shadows, and the distance fog that fog materials fade into. The renderer
// uses the first live light; a scene without one shows lit materials flat.
#pragma once

#include "platform/content/fields.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

class Light : public Component {
  INK_COMPONENT(Light)
 public:
  Rgba color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  Rgba ambientColor{0.4f, 0.42f, 0.46f, 1.0f};
  Rgba fogColor{0.75f, 0.8f, 0.88f, 1.0f};
  float fogStart = 20.0f;  // world units from the camera
  float fogEnd = 80.0f;    // fully fogged from here on; at or below fogStart there is no fog

  void Fields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ink
