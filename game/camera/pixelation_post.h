// A pixelation post effect on a camera: the camera's image goes to the screen through our
// pixelation shader (content/shaders/pixelation.frag) in square cells and with fewer colour
// bits. Every instance draws with one material, built from the shader of the first instance
// that asked for it. The pass is left out of the frame while it would change nothing.
#pragma once

#include <memory>

#include "platform/render/effect_material.h"
#include "platform/render/image_effect.h"
#include "platform/scene/component.h"

namespace ink {

class PixelationPost : public Component {
  INK_COMPONENT(PixelationPost)
 public:
  Asset<EffectShader> _shader;
  float _cellSize = 0.025f;  // a cell's width in hundredths of the screen's width
  int32_t _colorBits = 8;    // bits kept of each colour channel; 0 and 8 keep them all

  void Fields(FieldVisitor& v) override;

  // The material all instances in the scene share, built on first use from this one's shader.
  const std::shared_ptr<EffectMaterial>& material();
  // When the camera's image is ready: sets "_CellSize" (as a fraction of the screen) and
  // "_ColorBits" on the material and has the pass draw with it. Without a shader the image
  // goes to the screen unchanged.
  void OnRenderImage(ImageEffect& effect);
  // With these values the pass would change no pixel of a screen this wide.
  bool ChangesNothing(int screenWidth) const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  ImageEffect* Effect() const;

  Ref<ImageEffect> effect_;  // on this node, added when there is none
};

}  // namespace ink
