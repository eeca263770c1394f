// The math vocabulary of the game: GLM vectors and quaternions under the game's own names,
// plus the few rotation and colour helpers every module needs.
// World space is left-handed, y up, +z forward; angles in the public helpers are degrees.
#pragma once

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ink {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A colour of four 32-bit floats; channels are usually in 0..1 but HDR values above 1 are fine.
struct Rgba {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Vec3 kVec3Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kVec3Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kVec3Right{1.0f, 0.0f, 0.0f};
inline constexpr Quat kQuatIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// The rotation that turns +z onto `forward` and +y as close to `up` as it can. A zero
// forward gives the identity; a forward parallel to `up` picks another up.
Quat LookRotation(Vec3 forward, Vec3 up = kVec3Up);

// Euler angles in degrees, applied z first, then x, then y (so yaw is outermost).
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 degrees) {
  return Euler(degrees.x, degrees.y, degrees.z);
}

// The inverse of Euler: angles in degrees, each in [0, 360).
Vec3 EulerAngles(Quat rotation);

// Spherical interpolation along the shorter arc; t is clamped to 0..1.
Quat Slerp(Quat from, Quat to, float t);

// The angle in degrees between two rotations (0..180).
float Angle(Quat a, Quat b);

inline Vec3 Forward(Quat rotation) {
  return rotation * kVec3Forward;
}

inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// Per-channel linear blend from `a` (t = 0) to `b` (t = 1); t is not clamped.
inline Rgba Lerp(const Rgba& a, const Rgba& b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// value / divisor, or `keep` when that is no finite number (a divisor of 0: an axis scaled
// to nothing, whose value cannot be recovered).
inline float DivideOrKeep(float value, float divisor, float keep) {
  float q = value / divisor;
  return std::isfinite(q) ? q : keep;
}

// The unit vector along `v`; zero for a zero vector.
template <class V>
V NormalizedOrZero(V v) {
  float length = glm::length(v);
  return length > 0.0f ? v / length : V(0.0f);
}

inline float Clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace ink
