// A material as content describes it: shader kind, main colour, the "_EmissionColor"
// property and an optional texture. Asset materials are shared and immutable; a renderer
// that changes a colour gets its own instance (the renderer builds on this record).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/content/fields.h"
#include "platform/scene/math.h"

namespace ink {

class Texture;

enum class ShaderKind : int32_t { Lit = 0, Unlit = 1, Fog = 2 };

template <>
struct EnumNames<ShaderKind> {
  static constexpr std::string_view names[] = {"Lit", "Unlit", "Fog"};
};

struct Material {
  static constexpr std::string_view kAssetKind = "material";

  ShaderKind shader = ShaderKind::Lit;
  Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  Rgba emissionColor{0.0f, 0.0f, 0.0f, 1.0f};  // "_EmissionColor"
  std::string texture;                         // content name of a texture, or empty
  // Set at run time on an object's own instance (a floor canvas's paint); drawn instead of
  // `texture`. Not content.
  std::shared_ptr<Texture> image;

  void Fields(FieldVisitor& v) {
    v("shader", shader);
    v("color", color);
    v("_EmissionColor", emissionColor);
    v("texture", texture);
  }
};

}  // namespace ink
