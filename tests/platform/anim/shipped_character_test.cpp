// The shipped humanoid and its seven clips, played through the real content folder: each
// clip moves the body its own way, keeps the feet on the floor, and needs no missing bone.
#include <gtest/gtest.h>

#include <map>

#include "platform/anim/animation.h"
#include "platform/render/mesh_renderer.h"
#include "tests/platform/anim/anim_fixture.h"

namespace ink::test {
namespace {

class ShippedCharacterTest : public ShippedContentFixture {
 protected:
  // Poses through one pass of the state, after the cross-fade into it has ended.
  std::vector<std::vector<LocalPose>> PosesOf(NodeRef root, const std::string& state) {
    Animator* animator = scene.Get(root)->GetComponent<Animator>();
    animator->Play(state);
    Run(0.3f);
    std::vector<std::vector<LocalPose>> poses;
    for (int i = 0; i < 12; ++i) {
      poses.push_back(Pose(root));
      Run(0.1f);
    }
    return poses;
  }

  // The lowest point of either foot, in world space, over one pass of the state.
  float LowestFoot(NodeRef root, const std::string& state) {
    scene.Get(root)->GetComponent<Animator>()->Play(state);
    Run(0.3f);
    float lowest = 1e9f;
    for (int i = 0; i < 60; ++i) {
      float low = 1e9f;
      for (const char* leg :
           {"Hips/LeftUpperLeg/LeftLowerLeg", "Hips/RightUpperLeg/RightLowerLeg"}) {
        // The sole: the bottom of the foot box the body renderer draws there.
        low = std::min(low, At(root, leg).TransformPoint({0.0f, -0.455f, 0.05f}).y);
      }
      lowest = std::min(lowest, low);
      Run(kFrame * 3);
    }
    return lowest;
  }
};

TEST_F(ShippedCharacterTest, StartsInItsDefaultStateWithEveryBoneBound) {
  LogCapture warnings(scene.log());
  NodeRef root = SpawnHumanoid();
  ASSERT_FALSE(root.IsNull());
  scene.Tick(kFrame);
  Animator* animator = scene.Get(root)->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->CurrentState(), "EnemyIdle");
  EXPECT_EQ(Animation::Of(scene).AnimatorCount(), 1u);
  for (const std::string& state : kShippedStates) animator->Play(state);
  scene.Tick(kFrame);
  EXPECT_EQ(warnings.Count(LogLevel::Warning, "Animator"), 0);

  // The ragdoll root is the animated hips: inactive while the character is animated, and
  // every body part hangs off one of its bones.
  EXPECT_FALSE(At(root, "Hips").ActiveSelf());
  auto* body = scene.Get(root)->GetComponent<BodyPartRenderer>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->MaterialCount(), 1u);
  for (const BodyPart& part : body->parts) {
    Node* bone = scene.Get(part.bone);
    ASSERT_NE(bone, nullptr);
    EXPECT_FALSE(bone->ActiveInHierarchy()) << bone->Name();
  }
}

TEST_F(ShippedCharacterTest, EveryClipAnimatesAndDiffersFromEveryOther) {
  NodeRef root = SpawnHumanoid();
  std::map<std::string, std::vector<std::vector<LocalPose>>> poses;
  for (const std::string& state : kShippedStates) {
    poses[state] = PosesOf(root, state);
    float moved = 0.0f;
    for (auto& pose : poses[state]) moved = std::max(moved, MaxAngle(pose, poses[state][0]));
    EXPECT_GT(moved, 4.0f) << state << " stands still";
  }
  for (auto a = poses.begin(); a != poses.end(); ++a) {
    for (auto b = std::next(a); b != poses.end(); ++b) {
      // Somewhere in the pass a bone is at least 25 degrees off the other clip's, every time.
      float closest = 1e9f;
      for (auto& pa : a->second) {
        float nearest = 1e9f;
        for (auto& pb : b->second) nearest = std::min(nearest, MaxAngle(pa, pb));
        closest = std::min(closest, nearest);
      }
      EXPECT_GT(closest, 25.0f) << a->first << " looks like " << b->first;
    }
  }
}

TEST_F(ShippedCharacterTest, FeetTouchTheFloorAndNeverSinkIntoIt) {
  NodeRef root = SpawnHumanoid();
  for (const std::string& state : kShippedStates) {
    float lowest = LowestFoot(root, state);
    EXPECT_GT(lowest, -0.06f) << state;
    EXPECT_LT(lowest, 0.08f) << state;
  }
}

}  // namespace
}  // namespace ink::test
