// The shipped humanoid's ragdoll in a real physics world: animated, its bodies stay out of
// the world; on death it is thrown by a push on the hips, holds together, comes to rest on
// the floor and is frozen there, and a pose restore brings every bone back and stills every
// body.
#include <gtest/gtest.h>

#include "platform/anim/skeleton_pose.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/ragdoll_rest.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "tests/platform/anim/anim_fixture.h"

namespace ink::test {
namespace {

class RagdollTest : public ShippedContentFixture {
 protected:
  RagdollTest() {
    NodeRef floor = scene.CreateNode("Floor");
    scene.Get(floor)->SetLocalPosition({0, -0.5f, 0});
    scene.AddComponent<BoxCollider>(floor, [](BoxCollider& box) { box.size = {40, 1, 40}; });
    character = SpawnHumanoid();
    Run(0.5f);  // animated for a while, as a character is before it dies
    pose.Record(scene, Hips().Ref());
  }

  Node& Hips() { return At(character, "Hips"); }
  RigidBody& Pelvis() { return *Hips().GetComponent<RigidBody>(); }
  Animator& Anim() { return *scene.Get(character)->GetComponent<Animator>(); }

  // What a character does when it dies: animation off, ragdoll on, a push on the pelvis.
  void Die(Vec3 impulse) {
    Anim().SetEnabled(false);
    Hips().SetActive(true);
    Pelvis().AddForce(impulse, ForceMode::Impulse);
  }

  // How far each bone's origin is from where its joint should hold it on its parent.
  float WorstJointGap() {
    float worst = 0.0f;
    for (const SkeletonPose::Bone& bone : pose.Bones()) {
      Node* node = scene.Get(bone.node);
      Node* parent = scene.Get(node->Parent());
      if (node == &Hips() || !parent) continue;
      float gap = glm::distance(node->Position(), parent->TransformPoint(bone.position));
      worst = std::max(worst, gap);
    }
    return worst;
  }

  int Frozen() {
    int frozen = 0;
    for (const std::string& bone : kHumanoidBones) {
      frozen += At(character, bone).GetComponent<RigidBody>()->IsFrozen() ? 1 : 0;
    }
    return frozen;
  }

  NodeRef character;
  SkeletonPose pose;
};

TEST_F(RagdollTest, ASettledRagdollIsFrozenWhereItLiesStillMeetingRaysAndBodiesTillAReset) {
  const int bones = int(kHumanoidBones.size());
  RagdollRest& rest = *Hips().GetComponent<RagdollRest>();
  for (int death = 0; death < 2; ++death) {
    SCOPED_TRACE(death);
    Die({60, 0, 0});
    Run(0.5f);
    EXPECT_EQ(Frozen(), 0) << "still flying";
    EXPECT_GT(glm::length(Pelvis().Velocity()), 0.5f);
    Run(4.0f);
    ASSERT_EQ(Frozen(), bones) << "settled on the floor";
    EXPECT_TRUE(rest.IsAtRest());
    EXPECT_TRUE(Pelvis().IsSleeping());
    EXPECT_EQ(Physics::Of(scene).BodyCount(), 1u + kHumanoidBones.size());

    // Not simulated: pose and velocity stay, pushes are dropped, whatever the time.
    std::vector<LocalPose> lying = Pose(character);
    Vec3 chest = At(character, "Hips/Spine/Chest").Position();
    Pelvis().AddForce({0, 500, 0}, ForceMode::Impulse);
    Run(1.0f);
    EXPECT_EQ(MaxDistance(Pose(character), lying), 0.0f);
    EXPECT_EQ(Pelvis().Velocity(), Vec3(0.0f));
    // Yet it is where it lies for rays and for a body falling onto it.
    auto hit = Physics::Of(scene).Raycast(chest + Vec3(0, 2, 0), {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NE(scene.Get(hit->node)->Name(), "Floor") << "the body, not the floor under it";
    NodeRef ball = scene.CreateNode("Ball");
    scene.Get(ball)->SetPosition(chest + Vec3(0, 1, 0));
    scene.AddComponent<SphereCollider>(ball, [](SphereCollider& c) { c.radius = 0.1f; });
    RigidBody& fall = scene.AddComponent<RigidBody>(ball);
    for (int i = 0; i < 90 && !(i > 10 && fall.Velocity().y > -0.5f); ++i) scene.Tick(kFrame);
    EXPECT_GT(scene.Get(ball)->Position().y, 0.15f) << "stopped by the frozen body, not the floor";
    Run(1.0f);
    EXPECT_EQ(MaxDistance(Pose(character), lying), 0.0f) << "and not pushed by it";
    scene.Destroy(ball);

    // The reset, as a character's restart does it: the next death starts moving again.
    pose.Restore(scene);
    Hips().SetActive(false);
    Anim().SetEnabled(true);
    scene.Tick(kFrame);
    EXPECT_EQ(Physics::Of(scene).BodyCount(), 1u);
  }
  Die({60, 0, 0});
  EXPECT_EQ(Frozen(), 0);
  EXPECT_FALSE(rest.IsAtRest());
  EXPECT_GT(Pelvis().Velocity().x, 5.0f) << "the push moves it as on the first death";
  Run(0.5f);
  EXPECT_EQ(Frozen(), 0);
}

TEST_F(RagdollTest, ARagdollOutOfTheCamerasViewIsFrozenAtOnceAndWakingItThawsIt) {
  NodeRef eye = scene.CreateNode("Camera");
  scene.Get(eye)->SetTag("MainCamera");
  scene.Get(eye)->SetPosition({0, 2, 10});  // looking along +z, the character behind it
  scene.AddComponent<Camera>(eye);
  Die({0, 100, 0});
  scene.Tick(kFrame);
  EXPECT_EQ(Frozen(), int(kHumanoidBones.size())) << "pushed up, but where nobody sees it";
  const float height = Hips().Position().y;
  Run(0.5f);
  EXPECT_EQ(Hips().Position().y, height);

  // Woken, a body moves again from rest (and the rest watch takes the tree back).
  Pelvis().WakeUp();
  EXPECT_FALSE(Pelvis().IsFrozen());
  scene.Get(eye)->SetPosition({0, 2, -10});  // now facing it
  Run(0.2f);
  EXPECT_LT(Hips().Position().y, height) << "falls";
  EXPECT_EQ(Frozen(), 0) << "the rest of the tree is woken with it";
}

TEST_F(RagdollTest, BodiesAndJointsExistOnlyWhileTheBoneRootIsActive) {
  EXPECT_EQ(Physics::Of(scene).BodyCount(), 1u);  // the floor
  Hips().SetActive(true);
  EXPECT_EQ(Physics::Of(scene).BodyCount(), 1u + kHumanoidBones.size());
  for (const std::string& bone : kHumanoidBones) {
    Node& node = At(character, bone);
    EXPECT_NE(node.GetComponent<RigidBody>(), nullptr) << bone;
    if (Joint* joint = node.GetComponent<Joint>()) {
      EXPECT_TRUE(joint->IsConnected()) << bone;
    } else {
      EXPECT_EQ(bone, "Hips");
    }
  }
  Hips().SetActive(false);
  EXPECT_EQ(Physics::Of(scene).BodyCount(), 1u);
  EXPECT_FALSE(At(character, "Hips/Spine").GetComponent<Joint>()->IsConnected());
}

TEST_F(RagdollTest, APushOnThePelvisThrowsTheWholeBodyWhichHoldsTogetherAndLandsOnTheFloor) {
  struct Case {
    Vec3 impulse;
  } cases[] = {{{60, 0, 0}}, {{-40, 80, 0}}, {{0, 0, 50}}};
  for (const Case& c : cases) {
    pose.Restore(scene);
    Vec3 start = Hips().Position();
    Die(c.impulse);
    float worstGap = 0.0f;
    for (int i = 0; i < 240; ++i) {
      scene.Tick(kFrame);
      worstGap = std::max(worstGap, WorstJointGap());
    }
    Vec3 end = Hips().Position();

    Vec3 sideways = glm::normalize(Vec3(c.impulse.x, 0, c.impulse.z));
    EXPECT_GT(glm::dot(end - start, sideways), 0.3f) << "pushed " << c.impulse.x;
    EXPECT_LT(end.y, 0.35f) << "lies on the floor";
    EXPECT_GT(end.y, 0.0f) << "not through it";
    EXPECT_LT(worstGap, 0.1f) << "joints held";  // a joint let go drifts much further
    EXPECT_LT(glm::length(Pelvis().Velocity()), 0.2f) << "come to rest";
    for (const std::string& bone : kHumanoidBones) {
      EXPECT_GT(At(character, bone).Position().y, -0.02f) << bone << " under the floor";
    }

    // The reset: the recorded pose back, ragdoll off, animation on.
    pose.Restore(scene);
    Hips().SetActive(false);
    Anim().SetEnabled(true);
    scene.Tick(kFrame);
    EXPECT_LT(glm::distance(Hips().Position(), start), 0.1f);
  }
}

TEST_F(RagdollTest, RestoringTheSkeletonPutsEveryBoneBackAndStillsEveryBody) {
  std::vector<LocalPose> before = Pose(character);
  Die({30, 60, 0});
  Run(0.4f);  // mid-flight
  EXPECT_GT(MaxDistance(Pose(character), before), 0.2f);
  ASSERT_GT(glm::length(Pelvis().Velocity()), 0.5f);

  pose.Restore(scene);
  EXPECT_LT(MaxAngle(Pose(character), before), 1e-3f);
  EXPECT_LT(MaxDistance(Pose(character), before), 1e-5f);
  for (const std::string& bone : kHumanoidBones) {
    RigidBody* body = At(character, bone).GetComponent<RigidBody>();
    EXPECT_EQ(body->Velocity(), Vec3(0.0f)) << bone;
    EXPECT_EQ(body->AngularVelocity(), Vec3(0.0f)) << bone;
  }
  // Still on: the bodies were taken along to the restored pose and only gravity moves them.
  scene.Tick(kFrame);
  EXPECT_LT(MaxDistance(Pose(character), before), 0.02f);
}

}  // namespace
}  // namespace ink::test
