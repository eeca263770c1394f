// The render components without a renderer: content can name them, the main camera is found
// by its tag among the live cameras, and a camera that keeps its width widens its lens on a
// narrower screen.
#include <gtest/gtest.h>

#include "platform/content/component_registry.h"
#include "platform/platform_components.h"
#include "platform/render/camera.h"
#include "platform/render/image_effect.h"
#include "platform/render/light.h"
#include "platform/render/render_world.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

TEST(RenderComponents, ContentCanNameEveryRenderComponent) {
  ComponentRegistry registry;
  RegisterPlatformComponents(registry);
  for (const char* name : {"Camera", "MeshRenderer", "BodyPartRenderer", "Light", "ImageEffect"}) {
    EXPECT_NE(registry.Find(name), nullptr) << name;
  }
}

TEST(RenderComponents, TheMainCameraIsTheLiveTaggedOneDrawnFirst) {
  Scene scene({.logToStderr = false});
  auto addCamera = [&](const char* tag, float depth) -> Camera& {
    NodeRef node = scene.CreateNode("Camera");
    scene.Get(node)->SetTag(tag);
    return scene.AddComponent<Camera>(node, [&](Camera& c) { c.depth = depth; });
  };
  EXPECT_EQ(Camera::Main(scene), nullptr);
  addCamera("Untagged", -5);
  EXPECT_EQ(Camera::Main(scene), nullptr);
  Camera& late = addCamera("MainCamera", 3);
  Camera& early = addCamera("MainCamera", 1);
  EXPECT_EQ(Camera::Main(scene), &early);
  scene.Get(early.NodeHandle())->SetActive(false);
  EXPECT_EQ(Camera::Main(scene), &late);
}

// A point on the right edge of a 540 x 960 view, seen on a long 432 x 960 phone: a camera that
// keeps the width of 9:16 still shows it on the edge; one that holds its vertical lens loses it.
// On a screen as wide as that or wider the lens is the one it was given.
TEST(RenderComponents, ACameraKeepingItsWidthOpensItsLensOnANarrowerScreenOnly) {
  Scene scene({.logToStderr = false});
  Camera& camera = scene.AddComponent<Camera>(scene.CreateNode("Camera"), [](Camera& c) {
    c.fieldOfView = 60.0f;
    c.keepWidthBelowAspect = 540.0f / 960.0f;
  });
  const Vec3 edge = camera.ScreenToWorldPoint({540, 480}, 10.0f, 540, 960);
  Vec3 seen = camera.WorldToScreenPoint(edge, 432, 960);
  EXPECT_NEAR(seen.x, 432.0f, 0.01f);
  EXPECT_NEAR(seen.y, 480.0f, 0.01f);
  EXPECT_GT(camera.VerticalFieldOfView(432.0f / 960.0f), 60.0f);
  const Vec3 back = camera.ScreenToWorldPoint({seen.x, seen.y}, 10.0f, 432, 960);
  EXPECT_NEAR(glm::distance(back, edge), 0.0f, 1e-3f) << "rays and the picture agree";
  for (float wider : {540.0f / 960.0f, 960.0f / 540.0f}) {
    EXPECT_FLOAT_EQ(camera.VerticalFieldOfView(wider), 60.0f) << wider;
  }

  camera.keepWidthBelowAspect = 0.0f;
  EXPECT_NEAR(camera.WorldToScreenPoint(edge, 432, 960).x, 486.0f, 0.01f) << "past the side";
}

TEST(RenderComponents, LightsAreListedWhileLive) {
  Scene scene({.logToStderr = false});
  Light& light = scene.AddComponent<Light>(scene.CreateNode("Sun"));
  EXPECT_EQ(RenderWorld::Of(scene).lights, std::vector<Light*>{&light});
  light.SetEnabled(false);
  EXPECT_TRUE(RenderWorld::Of(scene).lights.empty());
}

}  // namespace
}  // namespace ink
