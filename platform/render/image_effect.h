// A post effect on a camera: the camera renders its image off-screen, then a full-screen
// pass copies it to the screen through one of the renderer's effect shaders, which reads
// the effect's float properties. Game code hooks in when the image is ready, to choose the
// shader and set its properties for this frame.
//
// Shaders: "copy" (unchanged), "invert" (1 - rgb), "pixelate" (square cells "_CellSize"
// wide as a fraction of the image width, at least a pixel; "_ColorBits" 1..7 bits a channel,
// 0 or 8 and above keep the colours). An empty shader name copies the image unchanged.
// Code may hand it a material instead (platform/render/effect_material.h): a shader of
// content with its own properties, which then takes the place of both.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/content/fields.h"
#include "platform/render/effect_material.h"
#include "platform/scene/component.h"

namespace ink {

class ImageEffect : public Component {
  INK_COMPONENT(ImageEffect)
 public:
  std::string shader;
  std::map<std::string, float> properties;
  // Run time only: when set, with a shader, the pass draws with it.
  std::shared_ptr<const EffectMaterial> material;

  // Called when the camera has rendered its image, just before the pass; runs only where
  // there is a renderer (never headless).
  std::function<void(ImageEffect&)> onRenderImage;

  void SetFloat(const std::string& name, float value) { properties[name] = value; }
  // `fallback` when the property is not set.
  float GetFloat(std::string_view name, float fallback = 0.0f) const;

  void Fields(FieldVisitor& v) override;
};

}  // namespace ink
