// Colour wear: how a painted object fades towards its unpainted look. A look is a pair
// (main colour, "_EmissionColor"); progress 1 is the painted (Start) pair, 0 the unpainted
// (End) pair, and anything between a per-channel blend, written to the object's own material.
#pragma once

#include "platform/render/material.h"
#include "platform/scene/math.h"

namespace ink {

inline void ApplyColorProgression(Material& material, float t, const Rgba& startAlbedo,
                                  const Rgba& startHDR, const Rgba& endAlbedo, const Rgba& endHDR) {
  if (t == 1.0f) {
    material.color = startAlbedo;
    material.emissionColor = startHDR;
  } else if (t == 0.0f) {
    material.color = endAlbedo;
    material.emissionColor = endHDR;
  } else {
    t = Clamp01(t);
    material.color = Lerp(endAlbedo, startAlbedo, t);
    material.emissionColor = Lerp(endHDR, startHDR, t);
  }
}

// The main colour and emission of a material that may be missing (a configuration fault):
// a missing one reads as the white, unlit default.
inline Rgba MainColorOf(const Asset<Material>& material) {
  return material ? material->color : Material{}.color;
}
inline Rgba EmissionOf(const Asset<Material>& material) {
  return material ? material->emissionColor : Material{}.emissionColor;
}

}  // namespace ink
