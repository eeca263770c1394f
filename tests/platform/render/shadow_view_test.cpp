// The light's box for the shadow map, without GL: it holds all of the camera's view that
// shadows reach, and its texels keep their size and grid while the camera glides.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/camera.h"
#include "platform/render/frame_drawer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

constexpr int kWidth = 540, kHeight = 960, kTexels = 1024;
constexpr float kShadowReach = 30.0f;  // how far from the camera shadows are drawn

struct Framing {
  const char* what;
  Vec3 light;
  Vec3 pitchYawRoll;
};

// The game's own framing under its sun, a light from straight above, and a camera turned
// sideways and rolled under a low light.
const Framing kFramings[] = {
    {"the game's camera", {-0.321f, -0.766f, 0.557f}, {35, 0, 0}},
    {"a light from overhead", {0, -1, 0}, {35, 0, 0}},
    {"a turned, rolled camera", {0.8f, -0.3f, 0.2f}, {20, 70, 15}},
};

Camera& AddCamera(Scene& scene, Vec3 position, Vec3 pitchYawRoll) {
  NodeRef node = scene.CreateNode("Camera");
  scene.Get(node)->SetLocalPosition(position);
  scene.Get(node)->SetLocalRotation(Quat(glm::radians(pitchYawRoll)));
  return scene.AddComponent<Camera>(node, [](Camera&) {});
}

// Where a world point lands in the light's clip volume.
Vec3 InLightBox(const CameraView& light, Vec3 world) {
  Vec4 clip = light.viewProjection * Vec4(world, 1.0f);
  return Vec3(clip) / clip.w;
}

TEST(ShadowView, HoldsTheViewOutToTheShadowsReach) {
  for (const Framing& f : kFramings) {
    Scene scene{SceneOptions{.logToStderr = false}};
    Camera& camera = AddCamera(scene, {3, 6.6f, -9}, f.pitchYawRoll);
    const CameraView light =
        MakeShadowView(camera, glm::normalize(f.light), kWidth, kHeight, kTexels);
    ASSERT_EQ(light.width, kTexels) << f.what;
    for (float distance : {camera.nearClip, kShadowReach * 0.5f, kShadowReach}) {
      for (Vec2 screen : {Vec2(0, 0), Vec2(kWidth, 0), Vec2(0, kHeight), Vec2(kWidth, kHeight),
                          Vec2(kWidth / 2, kHeight / 2)}) {
        const Vec3 at =
            InLightBox(light, camera.ScreenToWorldPoint(screen, distance, kWidth, kHeight));
        const std::string where = std::string(f.what) + " at " + std::to_string(distance) +
                                  " units, screen (" + std::to_string(screen.x) + ", " +
                                  std::to_string(screen.y) + ")";
        EXPECT_LE(std::abs(at.x), 1.0f) << where;
        EXPECT_LE(std::abs(at.y), 1.0f) << where;
        EXPECT_GE(at.z, -1.0f) << where;
        EXPECT_LE(at.z, 1.0f) << where;
      }
    }
  }
}

TEST(ShadowView, TexelsKeepTheirSizeAndGridWhileTheCameraGlides) {
  const Framing& f = kFramings[0];
  Scene scene{SceneOptions{.logToStderr = false}};
  Camera& camera = AddCamera(scene, {0, 6.6f, -9}, f.pitchYawRoll);
  const Vec3 light = glm::normalize(f.light);
  const CameraView first = MakeShadowView(camera, light, kWidth, kHeight, kTexels);
  // A point fixed in the world: between frames it moves across the map by whole texels only,
  // so shadow edges do not crawl.
  const Vec3 mark{1.3f, 0.0f, 7.7f};
  const Vec3 start = InLightBox(first, mark);
  for (float glide : {0.013f, 0.4f, 2.71f, 11.0f}) {
    camera.node().SetLocalPosition(Vec3(0.3f * glide, 6.6f, -9.0f + glide));
    const CameraView moved = MakeShadowView(camera, light, kWidth, kHeight, kTexels);
    EXPECT_FLOAT_EQ(moved.viewProjection[0][0], first.viewProjection[0][0]) << glide;
    EXPECT_FLOAT_EQ(moved.viewProjection[1][1], first.viewProjection[1][1]) << glide;
    const Vec2 texels = (Vec2(InLightBox(moved, mark)) - Vec2(start)) * 0.5f * float(kTexels);
    EXPECT_NEAR(texels.x, std::round(texels.x), 0.02f) << glide;
    EXPECT_NEAR(texels.y, std::round(texels.y), 0.02f) << glide;
  }
}

}  // namespace
}  // namespace ink
