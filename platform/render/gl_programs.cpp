#include "platform/render/gl_programs.h"

#include <vector>

namespace ink {
namespace {

// Instanced meshes: each instance brings its model and normal matrices and its material's
// colours, so objects differing only in colour still share a draw call.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec4 aEmission;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  vEmission = aEmission.rgb;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragment = R"(
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;        // start, end
out vec4 fragColor;
void main() {
  vec4 albedo = vColor * texture(uTexture, vUv);
  vec3 color = albedo.rgb;
#ifdef LIT
  float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
  color *= uAmbient + uLightColor * diffuse;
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

constexpr const char* kEffectHeader = R"(
precision highp float;
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uImageSize;  // pixels
out vec4 fragColor;
)";

struct EffectSource {
  std::string_view name;
  const char* body;
};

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

Result<GLuint> CompileShader(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(size_t(length) + 1, '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  std::string error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                      " shader does not compile: " + log.data();
  glDeleteShader(shader);
  return Failure{std::move(error)};
}

Result<GLuint> LinkProgram(const std::string& defines, const char* vertex,
                           const std::string& fragment) {
  const std::string header = "#version 300 es\n" + defines;
  Result<GLuint> vs = CompileShader(GL_VERTEX_SHADER, header + vertex);
  if (!vs) return vs;
  Result<GLuint> fs = CompileShader(GL_FRAGMENT_SHADER, header + fragment);
  if (!fs) {
    glDeleteShader(vs.Value());
    return fs;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs.Value());
  glAttachShader(program, fs.Value());
  glLinkProgram(program);
  glDeleteShader(vs.Value());
  glDeleteShader(fs.Value());
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  char log[1024] = {};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  std::string error = std::string("shader program does not link: ") + log;
  glDeleteProgram(program);
  return Failure{std::move(error)};
}

// Samplers read unit 0 unless a program says otherwise.
void BindSampler(GLuint program, GLint location) {
  glUseProgram(program);
  glUniform1i(location, 0);
}

}  // namespace

Result<MeshProgram> BuildMeshProgram(ShaderKind kind) {
  std::string defines;
  if (kind != ShaderKind::Unlit) defines += "#define LIT\n";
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
  BindSampler(out.id, out.texture);
  return out;
}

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

bool IsEffectShader(std::string_view name) {
  for (const EffectSource& effect : kEffects) {
    if (effect.name == name) return true;
  }
  return false;
}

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
