/*
 * Turns the GLSL ES sources below into linked GL programs and hands each back as a small struct of
 * its id and uniform locations, looked up once here so that drawing need not ask by name. The
 * builders end in LinkProgram, which compiles both stages through CompileShader; a failure travels
 * back up as text and leaves no GL object behind. Effect programs share one vertex stage and one
 * header, with a body from the built-in table or from the caller. Building needs a current GL
 * context, and a builder that sets up samplers leaves its program in use.
 */
#include "platform/render/gl_programs.h"

#include <vector>

namespace ink {
namespace {

// Instanced meshes: each instance brings its model and normal matrices, its material's
// colours and its look (rim light, eyes), so objects differing only in those still share a
// draw call.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec4 aEmission;
layout(location = 12) in vec4 aLook;  // rim light, eyes, surface pattern
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;  // world to the shadow map's 0..1 cube
uniform vec3 uCameraPosition;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec3 vShadow;  // where the point lies in the shadow map
out vec3 vLocal;   // the mesh's own coordinates, for the eyes
out vec3 vLook;    // the rim's light, eyes, surface pattern
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  vEmission = aEmission.rgb;
  vec3 normal = normalize(vNormal);
  // Per vertex: the map's lookup is affine, so interpolating it is exact. Pushed off the
  // surface a little so that a face does not shadow itself.
  vShadow = (uShadowMatrix * vec4(world.xyz + normal * 0.05, 1.0)).xyz;
  vLocal = aPosition;
  float facing = clamp(dot(normal, normalize(uCameraPosition - world.xyz)), 0.0, 1.0);
  float rim = 1.0 - facing;
  vLook = vec3(rim * rim * rim * aLook.x, aLook.yz);
  gl_Position = uViewProjection * world;
}
)";

// One source serves lit, fogged and unlit meshes; the defines choose the parts. vLook.z picks the
// pattern: 1 is road, 2 lawn, 3 and up facade, and 0 leaves the colour alone. Shadow dims only the
// diffuse part, so ambient light stays: at strength 0.85 full shadow keeps 15% of it. Fog comes
// after emission, so glowing surfaces fade too: with a range of 10 to 30, a point 15 away keeps
// (30 - 15) / 20 = 75% of its colour. A range whose end is not past its start turns fog off and
// avoids dividing by zero.
constexpr const char* kMeshFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec3 vShadow;
in vec3 vLocal;
in vec3 vLook;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;        // start, end
out vec4 fragColor;

// --- shadows: the light's depth image, faded out towards its rim ---
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;  // 0: no map this frame
float Sunlit() {
  vec2 edge = abs(vShadow.xy - 0.5) * 2.0;
  float fade = smoothstep(0.85, 1.0, max(max(edge.x, edge.y), vShadow.z));
  // One tap: the sampler compares the four nearest texels and blends the results, an edge
  // soft over a texel. Each further tap costs the software renderer about a millisecond a
  // frame over a full screen.
  float lit = texture(uShadowMap, vShadow);
  return mix(1.0, lit, uShadowStrength * (1.0 - fade));
}

// --- characters: eyes on the front of a unit sphere, and a rim of light on the outline ---
vec3 Eyes(vec3 color) {
  vec2 p = vec2(abs(vLocal.x), vLocal.y);
  vec2 d = (p - vec2(0.15, -0.09)) * vec2(15.0, 11.0);
  float eye = vLook.y * step(0.0, vLocal.z) * (1.0 - smoothstep(0.64, 1.0, dot(d, d)));
  return mix(color, vec3(0.06, 0.06, 0.09), eye);
}

// --- surfaces: kerb stones and a white line along a road tile's sides, where paint has
// not covered it; mown stripes across a lawn; windows three units apart on a facade ---
vec3 Pattern(vec3 color) {
  float road = step(0.5, vLook.z) * step(vLook.z, 1.5);
  float lawn = step(1.5, vLook.z) * step(vLook.z, 2.5);
  float facade = step(2.5, vLook.z) * step(abs(vNormal.y), 0.5);
  float side = min(vUv.x, 1.0 - vUv.x);
  float kerb = 1.0 - smoothstep(0.012, 0.015, side);
  float line = smoothstep(0.024, 0.027, side) * (1.0 - smoothstep(0.036, 0.039, side));
  float bare = 1.0 - smoothstep(0.06, 0.12, max(color.r, max(color.g, color.b)) -
                                                min(color.r, min(color.g, color.b)));
  float along = fract(vUv.y * 10.0);  // stones a metre long on a ten-metre tile
  float stone = smoothstep(0.44, 0.56, along) - smoothstep(0.94, 1.0, along);
  vec3 c = mix(color, vec3(0.94), road * line * bare);
  c = mix(c, mix(vec3(0.86), vec3(0.42), stone), road * kerb);
  vec2 cell = fract(vec2(abs(vNormal.x) > abs(vNormal.z) ? vWorld.z : vWorld.x, vWorld.y) /
                   vec2(2.5, 3.0));
  vec2 pane = step(vec2(0.2, 0.25), cell) * step(cell, vec2(0.8, 0.8));
  // Faded out with distance, where the rows would only shimmer.
  float near = 1.0 - smoothstep(12.0, 30.0, length(vWorld - uCameraPosition));
  c *= 1.0 - facade * pane.x * pane.y * near * 0.14;
  return c * (1.0 - lawn * 0.08 * (0.5 + 0.5 * sin(vWorld.z * 1.3)));
}

void main() {
  vec4 albedo = vColor * texture(uTexture, vUv);
  vec3 color = Eyes(Pattern(albedo.rgb));
#ifdef LIT
  vec3 normal = normalize(vNormal);
  float diffuse = max(dot(normal, -uLightDirection), 0.0);
#ifdef SHADOWS
  diffuse *= Sunlit();
#endif
  color *= uAmbient + uLightColor * diffuse;
  color = mix(color, vec3(1.0), vLook.x);
#endif
  color += vEmission;
#ifdef FOG
  if (uFogRange.y > uFogRange.x) {
    float distance = length(vWorld - uCameraPosition);
    float clear = clamp((uFogRange.y - distance) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    color = mix(uFogColor, color, clear);
  }
#endif
  fragColor = vec4(color, albedo.a);
}
)";

// The shadow map's casters: depth only, from the light.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * aModel * vec4(aPosition, 1.0); }
)";

// Depth is written without any help from the shader, but a GL ES program does not link without a
// fragment stage, so an empty one is supplied.
constexpr const char* kShadowFragment = R"(
precision mediump float;
void main() {}
)";

// The sky behind everything, drawn after the opaque geometry at the far plane so that only
// the pixels nothing covers are shaded. Its colour follows the height of the view ray, which
// runs linearly over the far plane and so is interpolated from the corners.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vec2 ndc = corner * 2.0 - 1.0;
  vec4 near = uInverseViewProjection * vec4(ndc, -1.0, 1.0);
  vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
  vRay = far.xyz / far.w - near.xyz / near.w;
  // Just inside the far plane: on it, rounding may clip the triangle away.
  gl_Position = vec4(ndc, 0.99999, 1.0);
}
)";

// The ray is normalised per pixel because interpolation does not keep its length, and `up` is then
// the sine of its angle above the horizon. The zenith colour is reached at 0.45, about 27 degrees
// up, and the haze at 0.04, about 2 degrees down. Both mixes give uHorizon at 0, so the two halves
// meet without a seam.
constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uHaze;  // below the horizon, where the ground has ended
out vec4 fragColor;
void main() {
  float up = normalize(vRay).y;
  vec3 sky = mix(uHorizon, uZenith, smoothstep(0.0, 0.45, up));
  vec3 below = mix(uHorizon, uHaze, smoothstep(0.0, 0.04, -up));
  fragColor = vec4(up >= 0.0 ? sky : below, 1.0);
}
)";

// Builds a quad that faces the camera by stepping along the camera's own right and up. The texture
// coordinate is the corner plus 0.5, so corners are meant to run from -0.5 to 0.5; a particle of
// size 2 then reaches 1 unit to each side of its centre.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aParticle;  // world position, size
layout(location = 4) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 world = aParticle.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aParticle.w;
  vUv = aCorner + 0.5;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uSprite;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uSprite, vUv);
}
)";

// Maps pixels straight to clip space with no matrix: on a screen 1280 wide, x = 320 becomes 320 /
// 1280 * 2 - 1 = -0.5. Whether a quad is textured travels with its vertices rather than in a
// uniform, so that plain and textured quads can share a draw call.
constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;  // pixels, origin bottom left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
out float vTextured;
void main() {
  vUv = aUv;
  vColor = aColor;
  vTextured = aTextured;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The flag arrives interpolated, hence the test against 0.5 rather than for equality; all corners
// of a quad should carry the same value. Plain quads ignore whatever texture is bound.
constexpr const char* kOverlayFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vTextured > 0.5 ? vColor * texture(uTexture, vUv) : vColor;
}
)";

// One triangle that covers the viewport, made from the vertex index alone.
constexpr const char* kEffectVertex = R"(
uniform vec4 uUvRect;
out vec2 vUv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = uUvRect.xy + corner * uUvRect.zw;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Goes in front of every effect body, which therefore must not declare these names again and only
// adds its own uniforms and main(). vUv covers the viewport's part of the image, not always 0..1:
// for a camera on the right half of the screen, x runs from 0.5 to 1. FrameDrawer sets an effect's
// properties by uniform name with glUniform1f, so those uniforms must be floats.
constexpr const char* kEffectHeader = R"(
precision highp float;
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uImageSize;  // pixels
out vec4 fragColor;
)";

// A built-in effect: the name it is asked for by, and the GLSL that follows kEffectHeader. Both
// point at string literals, so entries own nothing.
struct EffectSource {
  std::string_view name;
  const char* body;
};

// "copy" must stay in the table: FrameDrawer uses it for an empty name, as the fallback when
// another effect does not build, and to fill the multisampled image. In "pixelate", a _CellSize of
// 0.01 on an image 800 wide makes cells of 8 pixels, so the pixel centre at 21.5 falls in cell 2
// and samples at 20. The floor of one pixel keeps a zero size from dividing by zero. With
// _ColorBits at 2 there are 3 steps, and 0.4 becomes floor(1.7) / 3 = 0.33.
constexpr EffectSource kEffects[] = {
    {"copy", R"(
void main() { fragColor = texture(uImage, vUv); }
)"},
    {"invert", R"(
void main() {
  vec4 c = texture(uImage, vUv);
  fragColor = vec4(1.0 - c.rgb, c.a);
}
)"},
    {"pixelate", R"(
uniform float _CellSize;   // a cell's width as a fraction of the image width
uniform float _ColorBits;  // bits a channel keeps; 0 or 8 and more keep them all
void main() {
  float cell = max(_CellSize * uImageSize.x, 1.0);
  vec2 centre = (floor(vUv * uImageSize / cell) + 0.5) * cell;
  vec4 c = texture(uImage, centre / uImageSize);
  float bits = floor(_ColorBits + 0.5);
  if (bits >= 1.0 && bits < 8.0) {
    float levels = exp2(bits) - 1.0;
    c.rgb = floor(c.rgb * levels + 0.5) / levels;
  }
  fragColor = c;
}
)"},
};

// The caller owns the returned shader and must delete it; on failure it is already deleted and the
// compiler's log is in the error.
Result<GLuint> CompileShader(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  // A null length array means the text ends at its terminator. GL copies the source during this
  // call, so the string need not outlive it.
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length is 0 when the driver has no log; the extra zeroed byte keeps the buffer a
  // valid, empty string even then.
  std::vector<char> log(size_t(length) + 1, '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  std::string error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                      " shader does not compile: " + log.data();
  // Only after the log has been read, since the log goes with the shader.
  glDeleteShader(shader);
  return Failure{std::move(error)};
}

// Compiles and links one program, which the caller then owns. The defines reach both stages, and
// the shaders are released on every path.
Result<GLuint> LinkProgram(const std::string& defines, const char* vertex,
                           const std::string& fragment) {
  // The #version line has to come before everything else in the source, and each define must end
  // in a newline to stay on its own line.
  const std::string header = "#version 300 es\n" + defines;
  Result<GLuint> vs = CompileShader(GL_VERTEX_SHADER, header + vertex);
  if (!vs) return vs;
  Result<GLuint> fs = CompileShader(GL_FRAGMENT_SHADER, header + fragment);
  if (!fs) {
    // The vertex shader already exists at this point, and returning without this would leak it.
    glDeleteShader(vs.Value());
    return fs;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs.Value());
  glAttachShader(program, fs.Value());
  glLinkProgram(program);
  // Deleting an attached shader only marks it; it goes when the program does. Doing so before the
  // status check covers success and failure alike.
  glDeleteShader(vs.Value());
  glDeleteShader(fs.Value());
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  // Zeroed so that it reads as an empty string when there is no log; a log longer than the buffer
  // is cut short.
  char log[1024] = {};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  std::string error = std::string("shader program does not link: ") + log;
  glDeleteProgram(program);
  return Failure{std::move(error)};
}

// Samplers read unit 0 unless a program says otherwise.
void BindSampler(GLuint program, GLint location) {
  // glUniform1i acts on the program in use, so it must be selected first. It stays in use
  // afterwards, which BuildMeshProgram relies on for its second sampler.
  glUseProgram(program);
  glUniform1i(location, 0);
}

}  // namespace

// Fog implies lighting: that kind gets both LIT and FOG, while Unlit gets neither. SHADOWS is
// tested only inside LIT, so it changes nothing for an unlit mesh. Uniforms that a variant does
// not use get location -1, which the glUniform calls ignore, so callers may set the same ones for
// every variant.
Result<MeshProgram> BuildMeshProgram(ShaderKind kind, bool shadows) {
  std::string defines;
  if (kind != ShaderKind::Unlit) defines += "#define LIT\n";
  if (shadows) defines += "#define SHADOWS\n";
  if (kind == ShaderKind::Fog) defines += "#define FOG\n";
  Result<GLuint> linked = LinkProgram(defines, kMeshVertex, kMeshFragment);
  if (!linked) return Failure{linked.Error()};
  MeshProgram out;
  out.id = linked.Value();
  out.viewProjection = glGetUniformLocation(out.id, "uViewProjection");
  out.lightDirection = glGetUniformLocation(out.id, "uLightDirection");
  out.lightColor = glGetUniformLocation(out.id, "uLightColor");
  out.ambient = glGetUniformLocation(out.id, "uAmbient");
  out.cameraPosition = glGetUniformLocation(out.id, "uCameraPosition");
  out.fogColor = glGetUniformLocation(out.id, "uFogColor");
  out.fogRange = glGetUniformLocation(out.id, "uFogRange");
  out.texture = glGetUniformLocation(out.id, "uTexture");
  out.shadowMap = glGetUniformLocation(out.id, "uShadowMap");
  out.shadowMatrix = glGetUniformLocation(out.id, "uShadowMatrix");
  out.shadowStrength = glGetUniformLocation(out.id, "uShadowStrength");
  BindSampler(out.id, out.texture);
  // The shadow map needs a unit other than uTexture's 0: GL refuses to draw when samplers of
  // different types read the same unit.
  glUniform1i(out.shadowMap, kShadowTextureUnit);
  return out;
}

// The model matrix comes from attribute location 3, as in kMeshVertex, so the meshes' arrays and
// instance data serve this pass too. There is no sampler to set.
Result<ShadowProgram> BuildShadowProgram() {
  Result<GLuint> linked = LinkProgram("", kShadowVertex, kShadowFragment);
  if (!linked) return Failure{linked.Error()};
  ShadowProgram out;
  out.id = linked.Value();
  out.viewProjection = glGetUniformLocation(out.id, "uViewProjection");
  return out;
}

// The program takes no vertex attributes: indices 0, 1 and 2 give clip positions (-1,-1), (3,-1)
// and (-1,3), one triangle covering the whole screen. It must be drawn as exactly three vertices.
Result<SkyProgram> BuildSkyProgram() {
  Result<GLuint> linked = LinkProgram("", kSkyVertex, kSkyFragment);
  if (!linked) return Failure{linked.Error()};
  SkyProgram out;
  out.id = linked.Value();
  out.inverseViewProjection = glGetUniformLocation(out.id, "uInverseViewProjection");
  out.zenith = glGetUniformLocation(out.id, "uZenith");
  out.horizon = glGetUniformLocation(out.id, "uHorizon");
  out.haze = glGetUniformLocation(out.id, "uHaze");
  return out;
}

// cameraRight and cameraUp scale the quad as well as turning it, so they should be unit vectors.
Result<ParticleProgram> BuildParticleProgram() {
  Result<GLuint> linked = LinkProgram("", kParticleVertex, kParticleFragment);
  if (!linked) return Failure{linked.Error()};
  ParticleProgram out;
  out.id = linked.Value();
  out.viewProjection = glGetUniformLocation(out.id, "uViewProjection");
  out.cameraRight = glGetUniformLocation(out.id, "uCameraRight");
  out.cameraUp = glGetUniformLocation(out.id, "uCameraUp");
  out.sprite = glGetUniformLocation(out.id, "uSprite");
  BindSampler(out.id, out.sprite);
  return out;
}

// uScreenSize is zero after linking and the vertex shader divides by it, so it must be set before
// the first draw.
Result<OverlayProgram> BuildOverlayProgram() {
  Result<GLuint> linked = LinkProgram("", kOverlayVertex, kOverlayFragment);
  if (!linked) return Failure{linked.Error()};
  OverlayProgram out;
  out.id = linked.Value();
  out.screenSize = glGetUniformLocation(out.id, "uScreenSize");
  out.texture = glGetUniformLocation(out.id, "uTexture");
  BindSampler(out.id, out.texture);
  return out;
}

// Knows only the built-in effects, by exact name. An empty name is false here, though FrameDrawer
// draws it as "copy".
bool IsEffectShader(std::string_view name) {
  for (const EffectSource& effect : kEffects) {
    if (effect.name == name) return true;
  }
  return false;
}

// Looks the name up in the table and builds from its body; an unknown name fails before any GL
// object is made.
Result<EffectProgram> BuildEffectProgram(std::string_view name) {
  for (const EffectSource& effect : kEffects) {
    if (effect.name == name) return BuildEffectProgram(name, effect.body);
  }
  return Failure{"no effect shader \"" + std::string(name) + "\""};
}

Result<EffectProgram> BuildEffectProgram(std::string_view name, std::string_view body) {
  Result<GLuint> linked =
      LinkProgram("", kEffectVertex, std::string(kEffectHeader) + std::string(body));
  if (!linked) return Failure{"effect \"" + std::string(name) + "\": " + linked.Error()};
  EffectProgram out;
  out.id = linked.Value();
  out.image = glGetUniformLocation(out.id, "uImage");
  out.imageSize = glGetUniformLocation(out.id, "uImageSize");
  out.uvRect = glGetUniformLocation(out.id, "uUvRect");
  BindSampler(out.id, out.image);
  return out;
}

}  // namespace ink
