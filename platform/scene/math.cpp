// Rotation helpers in the game's conventions: left-handed, y up, +z forward, degrees, and
// Euler angles applied z, then x, then y.
#include "platform/scene/math.h"

#include <algorithm>
#include <cmath>

namespace ink {
namespace {

constexpr float kParallelEpsilon = 1e-6f;
// Past this |sin(pitch)| the yaw and roll axes coincide and only their sum is defined.
constexpr float kGimbalLimit = 0.99999f;

float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // fmod of a tiny negative angle rounds back up to exactly 360.
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

Quat LookRotation(Vec3 forward, Vec3 up) {
  if (glm::dot(forward, forward) < kParallelEpsilon) return kQuatIdentity;
  Vec3 z = glm::normalize(forward);
  Vec3 x = glm::cross(up, z);
  if (glm::dot(x, x) < kParallelEpsilon) {
    // Looking along `up`: take the up a camera pitched straight up or down would have.
    Vec3 fallback = std::abs(z.y) < kGimbalLimit ? kVec3Up
                    : z.y > 0.0f                 ? -kVec3Forward
                                                 : kVec3Forward;
    x = glm::cross(fallback, z);
  }
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat Euler(float x, float y, float z) {
  Quat qx = glm::angleAxis(glm::radians(x), kVec3Right);
  Quat qy = glm::angleAxis(glm::radians(y), kVec3Up);
  Quat qz = glm::angleAxis(glm::radians(z), kVec3Forward);
  return qy * qx * qz;
}

Vec3 EulerAngles(Quat rotation) {
  // For R = Ry * Rx * Rz: forward = (sy cx, -sx, cy cx), right.y = cx sz, up.y = cx cz.
  glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  Vec3 right = m[0], up = m[1], forward = m[2];
  float sinX = std::clamp(-forward.y, -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y, z;
  if (std::abs(sinX) < kGimbalLimit) {
    y = std::atan2(forward.x, forward.z);
    z = std::atan2(right.y, up.y);
  } else {
    // Gimbal lock: put all of the turn into yaw. With z = 0, right = (cy, 0, -sy).
    z = 0.0f;
    y = std::atan2(-right.z, right.x);
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

Quat Slerp(Quat from, Quat to, float t) {
  t = Clamp01(t);
  if (glm::dot(from, to) < 0.0f) to = -to;
  return glm::normalize(glm::slerp(from, to, t));
}

float Angle(Quat a, Quat b) {
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

}  // namespace ink
