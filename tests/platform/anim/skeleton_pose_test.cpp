// Recording a bone tree's local pose and putting it back, on the shipped humanoid whose
// bone root is inactive while it is animated.
#include "platform/anim/skeleton_pose.h"

#include <gtest/gtest.h>

#include "tests/platform/anim/anim_fixture.h"

namespace ink::test {
namespace {

class SkeletonPoseTest : public ShippedContentFixture {};

TEST_F(SkeletonPoseTest, RecordsEveryBoneParentFirstAndRestoresWhatWasMoved) {
  NodeRef root = SpawnHumanoid();
  ASSERT_FALSE(root.IsNull());
  scene.Get(root)->GetComponent<Animator>()->SetEnabled(false);
  std::vector<LocalPose> before = Pose(root);

  SkeletonPose pose;
  pose.Record(scene, At(root, "Hips").Ref());
  ASSERT_EQ(pose.Bones().size(), kHumanoidBones.size());
  for (size_t i = 0; i < pose.Bones().size(); ++i) {
    const Node* bone = scene.Get(pose.Bones()[i].node);
    for (size_t j = i + 1; j < pose.Bones().size(); ++j) {
      EXPECT_NE(bone->Parent(), pose.Bones()[j].node) << "parent after child " << bone->Name();
    }
  }

  // What a ragdoll does: throws the hips away and bends every joint.
  At(root, "Hips").SetActive(true);
  At(root, "Hips").SetPosition({3, 0.2f, -1});
  for (const std::string& bone : kHumanoidBones) {
    At(root, bone).SetLocalRotation(Euler(40, 70, -20));
  }
  EXPECT_GT(MaxAngle(Pose(root), before), 30.0f);
  pose.Restore(scene);
  EXPECT_LT(MaxAngle(Pose(root), before), 1e-3f);
  EXPECT_LT(MaxDistance(Pose(root), before), 1e-6f);
}

TEST_F(SkeletonPoseTest, BonesDestroyedSinceTheRecordAreSkipped) {
  NodeRef root = SpawnHumanoid();
  SkeletonPose pose;
  EXPECT_TRUE(pose.Empty());
  pose.Record(scene, At(root, "Hips").Ref());
  Node& chest = At(root, "Hips/Spine/Chest");
  Vec3 chestAt = chest.LocalPosition();
  chest.SetLocalPosition({1, 1, 1});
  scene.Destroy(At(root, "Hips/LeftUpperLeg").Ref());
  pose.Restore(scene);
  EXPECT_EQ(chest.LocalPosition(), chestAt);

  pose.Record(scene, NodeRef{});  // a missing root records nothing
  EXPECT_TRUE(pose.Empty());
}

}  // namespace
}  // namespace ink::test
