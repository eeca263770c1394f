// Rotation conventions: left-handed, y up, +z forward, Euler angles applied z, x, then y.
#include "platform/scene/math.h"

#include <gtest/gtest.h>

#include <string>

namespace ink {
namespace {

// Checks the rotation functions against tables of turns with known results. Rotations are mostly
// compared by the angle between them, since a quaternion and its negation stand for the same
// rotation and a component-wise test would tell them apart. The later tests build their expected
// values with Euler, so a fault that fails the first test can bring the others down too.
constexpr float kTolerance = 1e-4f;
constexpr float kAngleTolerance = 0.01f;  // degrees

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

TEST(MathTest, EulerTurnsAxesTheKnownWays) {
  struct Case {
    const char* name;
    Vec3 degrees;
    Vec3 axis;
    Vec3 expected;
  };
  // Roll then yaw, traced: rolling by 90 takes up to -right, then yawing by 90 takes that to
  // forward. In the other order the yaw would leave up unmoved and the roll would end at -right.
  const Case cases[] = {
      {"yaw right", {0, 90, 0}, kVec3Forward, kVec3Right},
      {"yaw left", {0, -90, 0}, kVec3Forward, -kVec3Right},
      {"turn around", {0, 180, 0}, kVec3Forward, -kVec3Forward},
      {"pitch down", {90, 0, 0}, kVec3Forward, -kVec3Up},
      {"pitch up", {-90, 0, 0}, kVec3Forward, kVec3Up},
      {"roll", {0, 0, 90}, kVec3Right, kVec3Up},
      // Both orders below tell "z, then x, then y" apart from the reverse.
      {"roll then yaw", {0, 90, 90}, kVec3Up, kVec3Forward},
      {"pitch then yaw", {90, 90, 0}, kVec3Up, kVec3Right},
  };
  for (const Case& c : cases) ExpectNear(Euler(c.degrees) * c.axis, c.expected, c.name);
}

TEST(MathTest, LookRotationMatchesEuler) {
  struct Case {
    const char* name;
    Vec3 forward;
    Vec3 up;
    Vec3 expectedEuler;
  };
  // With forward along up, the up vector can't settle the roll, and the expected answer is a plain
  // pitch of 90 or -90. A zero forward gives the identity.
  const Case cases[] = {
      {"ahead", {0, 0, 1}, kVec3Up, {0, 0, 0}},
      {"right", {1, 0, 0}, kVec3Up, {0, 90, 0}},
      {"behind", {0, 0, -1}, kVec3Up, {0, 180, 0}},
      {"diagonal, unnormalised", {3, 0, 3}, kVec3Up, {0, 45, 0}},
      {"rolled by up", {0, 0, 1}, kVec3Right, {0, 0, -90}},
      {"zero forward", {0, 0, 0}, kVec3Up, {0, 0, 0}},
      {"straight down", {0, -1, 0}, kVec3Up, {90, 0, 0}},
      {"straight up", {0, 5, 0}, kVec3Up, {-90, 0, 0}},
  };
  for (const Case& c : cases) {
    Quat q = LookRotation(c.forward, c.up);
    EXPECT_LT(Angle(q, Euler(c.expectedEuler)), kAngleTolerance) << c.name;
    EXPECT_NEAR(glm::length(q), 1.0f, kTolerance) << c.name;
  }
}

TEST(MathTest, EulerAnglesInvertsEuler) {
  struct Case {
    Vec3 degrees;
    Vec3 expected;  // the same rotation, each angle in [0, 360)
  };
  // At pitch 90 the roll is taken off the yaw, 30 - 20 = 10; at -90 it is added, 30 + 20 = 50.
  // Pitch 89 is still far enough from the lock to give yaw 10 and roll 5 back separately.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{300, 45, 120}, {300, 45, 120}},
      {{0, 270, 0}, {0, 270, 0}},
      {{0, 360, 0}, {0, 0, 0}},
      {{89, 10, 5}, {89, 10, 5}},
      // Gimbal lock: yaw and roll share an axis, so all of the turn reads as yaw.
      {{90, 30, 0}, {90, 30, 0}},
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
  };
  for (const Case& c : cases) {
    std::string name = "Euler(" + std::to_string(c.degrees.x) + ", " + std::to_string(c.degrees.y) +
                       ", " + std::to_string(c.degrees.z) + ")";
    Vec3 angles = EulerAngles(Euler(c.degrees));
    // Compared as plain numbers, so 359.99 fails where 0 is expected, though the turn is almost
    // the same.
    EXPECT_NEAR(angles.x, c.expected.x, 0.05f) << name;
    EXPECT_NEAR(angles.y, c.expected.y, 0.05f) << name;
    EXPECT_NEAR(angles.z, c.expected.z, 0.05f) << name;
    for (float a : {angles.x, angles.y, angles.z}) {
      EXPECT_GE(a, 0.0f) << name;
      EXPECT_LT(a, 360.0f) << name;
    }
    EXPECT_LT(Angle(Euler(angles), Euler(c.degrees)), 0.05f) << name;
  }
}

TEST(MathTest, SlerpTakesTheShorterArcAndClamps) {
  struct Case {
    const char* name;
    Quat from, to;
    float t;
    Quat expected;
  };
  const Quat yaw90 = Euler(0, 90, 0);
  // Taken as it stands, -yaw90 lies 270 degrees away the other way round, so halfway would be a
  // yaw of -135 instead of 45. Without clamping, t = 2 would carry on to yaw 180.
  const Case cases[] = {
      {"halfway", kQuatIdentity, yaw90, 0.5f, Euler(0, 45, 0)},
      {"negated target is the same rotation", kQuatIdentity, -yaw90, 0.5f, Euler(0, 45, 0)},
      {"across zero", Euler(0, 10, 0), Euler(0, 350, 0), 0.5f, kQuatIdentity},
      {"t below 0", kQuatIdentity, yaw90, -1.0f, kQuatIdentity},
      {"t above 1", kQuatIdentity, yaw90, 2.0f, yaw90},
  };
  for (const Case& c : cases) {
    EXPECT_LT(Angle(Slerp(c.from, c.to, c.t), c.expected), kAngleTolerance) << c.name;
  }
}

TEST(MathTest, AngleBetweenRotations) {
  EXPECT_NEAR(Angle(kQuatIdentity, Euler(0, 90, 0)), 90.0f, kAngleTolerance);
  EXPECT_NEAR(Angle(kQuatIdentity, Euler(0, 180, 0)), 180.0f, kAngleTolerance);
  EXPECT_NEAR(Angle(Euler(0, 90, 0), -Euler(0, 90, 0)), 0.0f, kAngleTolerance);
  // From 350 to 10 is 20 degrees through zero, not the 340 that plain subtraction gives.
  EXPECT_NEAR(Angle(Euler(0, 350, 0), Euler(0, 10, 0)), 20.0f, kAngleTolerance);
}

}  // namespace
}  // namespace ink
