// Ragdoll joints on real Bullet, without gravity so only the pushes move the bones: joined
// bodies stay together and within their limits, never collide, and are joined only while
// both are in the world.
#include "platform/physics/joint.h"

#include <cmath>

#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/services/log.h"

namespace ink {
namespace {

class JointTest : public PhysicsFixture {
 protected:
  void SetUp() override { physics().SetGravity(Vec3(0.0f)); }

  // A 1-long capsule bone along y, centred on its node.
  NodeRef Bone(const char* name, Vec3 position, NodeRef parent = {}) {
    NodeRef ref = NodeAt(name, position);
    if (!parent.IsNull()) N(ref).SetParent(parent);
    scene_.AddComponent<CapsuleCollider>(ref, [](CapsuleCollider& c) {
      c.radius = 0.15f;
      c.height = 1.0f;
    });
    scene_.AddComponent<RigidBody>(ref);
    return ref;
  }
  // The upper bone at the origin, the lower one hanging below it, joined at y = -0.5.
  template <class J, class Setup>
  J& Pair(NodeRef& upper, NodeRef& lower, Setup setup) {
    upper = Bone("Upper", {0.0f, 0.0f, 0.0f});
    lower = Bone("Lower", {0.0f, -1.0f, 0.0f}, upper);
    return scene_.AddComponent<J>(lower, [&](J& joint) {
      joint.connectedBody = Scene::RefTo(Body(upper));
      joint.anchor = {0.0f, 0.5f, 0.0f};
      setup(joint);
    });
  }
  // How far apart the joint's point is as seen from each bone.
  float Gap(NodeRef upper, NodeRef lower) {
    return glm::length(N(lower).TransformPoint({0.0f, 0.5f, 0.0f}) -
                       N(upper).TransformPoint({0.0f, -0.5f, 0.0f}));
  }
};

TEST_F(JointTest, BonesJoinedByAConeTwistJointStayJoinedWhenPushed) {
  NodeRef upper, lower;
  ConeTwistJoint& joint = Pair<ConeTwistJoint>(upper, lower, [](ConeTwistJoint& j) {
    j.axis = {0.0f, -1.0f, 0.0f};
    j.swingSpan1 = j.swingSpan2 = 30.0f;
    j.twistSpan = 10.0f;
  });
  Steps(1);
  ASSERT_TRUE(joint.IsConnected());
  // A shove and a kick that swings the lower bone about its joint.
  Body(lower).AddForce({4.0f, 0.0f, 1.0f}, ForceMode::Impulse);
  Body(lower).SetAngularVelocity({0.0f, 0.0f, 8.0f});
  float widestSwing = 0.0f;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    ASSERT_LT(Gap(upper, lower), 0.05f) << "step " << i;
    widestSwing = std::max(widestSwing, Angle(N(upper).Rotation(), N(lower).Rotation()));
  }
  // The push moved the pair, and the cone held the swing near its span.
  EXPECT_GT(glm::length(N(upper).Position()), 0.2f);
  EXPECT_GT(widestSwing, 20.0f);
  EXPECT_LT(widestSwing, 45.0f);
}

TEST_F(JointTest, AHingeTurnsOnlyAboutItsAxisWithinItsLimits) {
  NodeRef upper, lower;
  HingeJoint& joint = Pair<HingeJoint>(upper, lower, [](HingeJoint& j) {
    j.axis = {0.0f, 0.0f, 1.0f};
    j.lowerLimit = -20.0f;
    j.upperLimit = 20.0f;
  });
  Steps(1);
  ASSERT_TRUE(joint.IsConnected());
  Body(lower).SetAngularVelocity({0.0f, 0.0f, 20.0f});
  Body(lower).AddForce({0.0f, 0.0f, 3.0f}, ForceMode::Impulse);  // across the hinge
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    Quat relative = glm::inverse(N(upper).Rotation()) * N(lower).Rotation();
    // What is left of the turn after taking out the part about the hinge's axis.
    Vec3 axis = glm::axis(relative) * glm::angle(relative);
    ASSERT_LT(std::fabs(glm::degrees(axis.z)), 26.0f) << "step " << i;
    ASSERT_LT(std::fabs(glm::degrees(axis.x)) + std::fabs(glm::degrees(axis.y)), 4.0f) << i;
    ASSERT_LT(Gap(upper, lower), 0.05f) << "step " << i;
  }
}

TEST_F(JointTest, JoinedBodiesDoNotCollideWithEachOther) {
  for (bool joined : {false, true}) {
    // Two boxes sharing half their volume.
    NodeRef a = NodeAt("A", {0.0f, 0.0f, 0.0f});
    scene_.AddComponent<BoxCollider>(a);
    scene_.AddComponent<RigidBody>(a);
    NodeRef b = NodeAt("B", {0.5f, 0.0f, 0.0f});
    scene_.AddComponent<BoxCollider>(b);
    scene_.AddComponent<RigidBody>(b);
    if (joined) {
      scene_.AddComponent<HingeJoint>(b, [&](HingeJoint& j) {
        j.connectedBody = Scene::RefTo(Body(a));
        j.lowerLimit = j.upperLimit = 0.0f;
      });
    }
    Steps(20);
    float apart = N(b).Position().x - N(a).Position().x;
    if (joined) {
      EXPECT_NEAR(apart, 0.5f, 0.01f);
    } else {
      EXPECT_GT(apart, 0.9f);  // pushed out of each other
    }
    scene_.Destroy(a);
    scene_.Destroy(b);
  }
}

TEST_F(JointTest, AJointHoldsOnlyWhileBothBodiesAreInTheWorld) {
  NodeRef upper, lower;
  ConeTwistJoint& joint = Pair<ConeTwistJoint>(upper, lower, [](ConeTwistJoint&) {});
  EXPECT_TRUE(joint.IsConnected());

  Body(upper).SetEnabled(false);  // the upper bone's colliders now make a static body
  EXPECT_FALSE(joint.IsConnected());
  Body(upper).SetEnabled(true);
  EXPECT_TRUE(joint.IsConnected());

  // The whole ragdoll off and on again, moved meanwhile: joined again where it now stands.
  N(upper).SetActive(false);
  EXPECT_FALSE(joint.IsConnected());
  N(upper).SetPosition({3.0f, 0.0f, 0.0f});
  N(upper).SetActive(true);
  EXPECT_TRUE(joint.IsConnected());
  Body(lower).AddForce({2.0f, 0.0f, 0.0f}, ForceMode::Impulse);
  Steps(30);
  EXPECT_LT(Gap(upper, lower), 0.05f);

  scene_.Destroy(upper);  // the joint goes with its tree
  Steps(1);
  LogCapture capture(scene_.log());
  NodeRef lone = Bone("Lone", {0.0f, 0.0f, 0.0f});
  auto& orphan = scene_.AddComponent<ConeTwistJoint>(
      lone, [&](ConeTwistJoint& j) { j.connectedBody = Scene::RefTo(Body(lone)); });
  EXPECT_FALSE(orphan.IsConnected());  // joined to itself: nothing to hold
  Steps(3);
  EXPECT_EQ(
      capture.Count(LogLevel::Warning, "\"Lone\": ConeTwistJoint is connected to its own body"), 1);
}

}  // namespace
}  // namespace ink
