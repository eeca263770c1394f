// The renderer's shader programs (GLSL ES 3.00), built once per renderer with their uniform
// locations looked up up front. Internal to the renderer: the one place GL types meet the
// shaders' names.
#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <string_view>

#include "platform/render/material.h"
#include "platform/services/result.h"

namespace ink {

// Vertex attribute slots shared by the mesh VAOs and the instanced programs.
enum GlAttribute : GLuint {
  kAttrPosition = 0,
  kAttrNormal = 1,
  kAttrUv = 2,
  kAttrModel = 3,         // four columns: 3..6
  kAttrNormalMatrix = 7,  // three columns: 7..9
  kAttrColor = 10,
  kAttrEmission = 11,
  kAttrLook = 12,     // rim light, eyes
  kAttrParticle = 3,  // particles: position and size
  kAttrParticleColor = 4,
  kAttrCorner = 0,  // particles and full-screen passes: the quad's corner
};

// The mesh programs read the shadow map from this unit, their texture from unit 0.
constexpr GLint kShadowTextureUnit = 1;

struct MeshProgram {
  GLuint id = 0;
  GLint viewProjection = -1, lightDirection = -1, lightColor = -1, ambient = -1;
  GLint cameraPosition = -1, fogColor = -1, fogRange = -1, texture = -1;
  GLint shadowMap = -1, shadowMatrix = -1, shadowStrength = -1;
};

struct ShadowProgram {
  GLuint id = 0;
  GLint viewProjection = -1;
};

struct SkyProgram {
  GLuint id = 0;
  GLint inverseViewProjection = -1, zenith = -1, horizon = -1, haze = -1;
};

struct ParticleProgram {
  GLuint id = 0;
  GLint viewProjection = -1, cameraRight = -1, cameraUp = -1, sprite = -1;
};

struct OverlayProgram {
  GLuint id = 0;
  GLint screenSize = -1, texture = -1;
};

// A full-screen pass: samples `image` over `uvRect` (x, y, width, height of the image
// region the camera drew) and reads its own float properties by uniform name.
struct EffectProgram {
  GLuint id = 0;
  GLint image = -1, imageSize = -1, uvRect = -1;
};

// Each compiles and links its program, or says which shader failed and why.
Result<MeshProgram> BuildMeshProgram(ShaderKind kind, bool shadows);
Result<ShadowProgram> BuildShadowProgram();
Result<SkyProgram> BuildSkyProgram();
Result<ParticleProgram> BuildParticleProgram();
Result<OverlayProgram> BuildOverlayProgram();
// The effect shaders by name: "copy", "invert", "pixelate".
Result<EffectProgram> BuildEffectProgram(std::string_view name);
// An effect shader of content: `body` follows the shared header (vUv, uImage, uImageSize,
// fragColor).
Result<EffectProgram> BuildEffectProgram(std::string_view name, std::string_view body);
bool IsEffectShader(std::string_view name);

}  // namespace ink
