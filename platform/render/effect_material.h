// A shader of content for the image-effect pass, and the material that draws with it: the
// shader plus the float properties it reads. Content names a shader "asset:shaders/x", the
// fragment body in <content>/shaders/x.frag (GLSL ES 3.00 after the renderer's header: it
// samples `uImage` at `vUv`, knows `uImageSize` in pixels and writes `fragColor`).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/content/fields.h"

namespace ink {

class Content;

struct EffectShader {
  static constexpr std::string_view kAssetKind = "shader";
  std::string name;    // content name; the renderer keeps one program a name
  std::string source;  // the fragment shader's body
};

// Run-time state, not content: made by code (a post effect's shared material) and handed to
// an ImageEffect, which then draws with it in place of its own shader and properties.
struct EffectMaterial {
  Asset<EffectShader> shader;
  std::map<std::string, float> properties;

  void SetFloat(std::string_view name, float value) { properties[std::string(name)] = value; }
  // `fallback` when the property is not set.
  float GetFloat(std::string_view name, float fallback = 0.0f) const {
    auto it = properties.find(std::string(name));
    return it == properties.end() ? fallback : it->second;
  }
  // For the scene dump of whoever holds one.
  void Fields(FieldVisitor& v) {
    v("shader", shader);
    v("properties", properties);
  }
};

// Makes "asset:<name>" of kind "shader" read <root>/<name>.frag.
void RegisterEffectShaderKind(Content& content);

}  // namespace ink
