// The render components without a renderer: content can name them, and the main camera is
// found by its tag among the live cameras.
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

TEST(RenderComponents, LightsAreListedWhileLive) {
  Scene scene({.logToStderr = false});
  Light& light = scene.AddComponent<Light>(scene.CreateNode("Sun"));
  EXPECT_EQ(RenderWorld::Of(scene).lights, std::vector<Light*>{&light});
  light.SetEnabled(false);
  EXPECT_TRUE(RenderWorld::Of(scene).lights.empty());
}

}  // namespace
}  // namespace ink
