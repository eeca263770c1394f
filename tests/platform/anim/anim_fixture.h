// Scenes for the animation tests: the shipped humanoid built from the real content folder
// with every platform component and asset kind registered, and a few pose helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"
#include "tests/support/frame.h"

namespace ink::test {

// Every bone of the humanoid, by path below its root.
inline const std::vector<std::string> kHumanoidBones = {
    "Hips",
    "Hips/Spine",
    "Hips/Spine/Chest",
    "Hips/Spine/Chest/Head",
    "Hips/Spine/Chest/LeftUpperArm",
    "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm",
    "Hips/Spine/Chest/RightUpperArm",
    "Hips/Spine/Chest/RightUpperArm/RightLowerArm",
    "Hips/LeftUpperLeg",
    "Hips/LeftUpperLeg/LeftLowerLeg",
    "Hips/RightUpperLeg",
    "Hips/RightUpperLeg/RightLowerLeg",
};

inline const std::vector<std::string> kShippedStates = {
    "EnemyIdle", "UncolorIdle", "JoinSquad", "Run", "CrouchRun", "IdleWall", "Dance"};

struct LocalPose {
  Vec3 position{0.0f};
  Quat rotation = kQuatIdentity;
};

class ShippedContentFixture : public ::testing::Test {
 protected:
  ShippedContentFixture() {
    RegisterPlatformComponents(registry);
    RegisterPlatformAssets(content);
  }

  // A humanoid at the origin; fails the test when the template does not load.
  NodeRef SpawnHumanoid(NodeRef parent = {}) {
    Result<Asset<Template>> loaded = content.LoadTemplate("characters/humanoid");
    EXPECT_TRUE(loaded.Ok()) << loaded.Error();
    if (!loaded) return {};
    return Instantiate(scene, *loaded.Value(), parent);
  }

  Node& At(NodeRef root, const std::string& path) {
    Node* node = scene.Get(scene.Get(root)->Find(path));
    EXPECT_NE(node, nullptr) << path;
    return node ? *node : *scene.Get(root);
  }

  std::vector<LocalPose> Pose(NodeRef root) {
    std::vector<LocalPose> pose;
    for (const std::string& bone : kHumanoidBones) {
      Node& n = At(root, bone);
      pose.push_back({n.LocalPosition(), n.LocalRotation()});
    }
    return pose;
  }

  // Whole frames of kFrame for about `seconds`.
  void Run(float seconds) {
    for (long i = std::lround(seconds / kFrame); i > 0; --i) scene.Tick(kFrame);
  }

  Log log{false};
  ComponentRegistry registry;
  Content content{INK_SOURCE_CONTENT_DIR, registry, log};
  Scene scene{[] {
    SceneOptions options;
    options.logToStderr = false;
    return options;
  }()};
};

// The largest difference between two poses: the angle of the most turned bone, in degrees,
// and the distance of the most moved one.
inline float MaxAngle(const std::vector<LocalPose>& a, const std::vector<LocalPose>& b) {
  float most = 0.0f;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    most = std::max(most, Angle(a[i].rotation, b[i].rotation));
  }
  return most;
}

inline float MaxDistance(const std::vector<LocalPose>& a, const std::vector<LocalPose>& b) {
  float most = 0.0f;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    most = std::max(most, glm::distance(a[i].position, b[i].position));
  }
  return most;
}

}  // namespace ink::test
