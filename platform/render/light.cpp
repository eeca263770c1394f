/*
 * Visits the light's colours and ranged numbers as fields, and keeps the light in its scene's
 * RenderWorld list from enabling until disabling.
 */
#include "platform/render/light.h"

#include "platform/render/render_world.h"

namespace ink {

void Light::Fields(FieldVisitor& v) {
  v("color", color);
  v("intensity", intensity, FieldRange{0.0f, 100.0f});
  v("ambientColor", ambientColor);
  v("fogColor", fogColor);
  v("fogStart", fogStart, FieldRange{0.0f, 1e6f});
  v("fogEnd", fogEnd, FieldRange{0.0f, 1e6f});
}

void Light::OnEnable() {
  RenderWorld::Add(RenderWorld::Of(scene()).lights, this);
}

void Light::OnDisable() {
  RenderWorld::Remove(RenderWorld::Of(scene()).lights, this);
}

}  // namespace ink
