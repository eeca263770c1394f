// The overlay camera on a real scene: it goes under the main camera and takes over its view
// every frame, drawn after it without clearing the picture; where there is no second camera
// to drive, it removes itself.
#include "game/camera/snap_to_main_cam.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

class SnapToMainCamTest : public GameFixture {
 protected:
  SnapToMainCamTest() {
    eye = scene.CreateNode("Main Camera");
    scene.Get(eye)->SetTag("MainCamera");
    scene.Get(eye)->SetPosition({0.0f, 6.0f, -9.0f});
    main = &scene.AddComponent<Camera>(eye, [](Camera& c) {
      c.fieldOfView = 50.0f;
      c.nearClip = 0.5f;
      c.farClip = 300.0f;
      c.depth = 2.0f;
      c.viewport = {0.1f, 0.0f, 0.8f, 1.0f};
      c.cullingMask = ~(1 << 5);
    });
  }

  NodeRef eye;
  Camera* main = nullptr;
};

TEST_F(SnapToMainCamTest, DrawsTheMainCamerasViewOverItsImage) {
  NodeRef over = scene.CreateNode("Overlay Camera");
  scene.Get(over)->SetPosition({4.0f, 0.0f, 0.0f});
  scene.Get(over)->SetLocalScale({2.0f, 2.0f, 2.0f});
  Camera& cam = scene.AddComponent<Camera>(over, [](Camera& c) { c.cullingMask = 1 << 5; });
  SnapToMainCam& snap = scene.AddComponent<SnapToMainCam>(over);
  scene.Tick(kFrame);
  EXPECT_EQ(scene.Get(snap.mainCam), main);
  EXPECT_EQ(scene.Get(snap.thisCam), &cam);
  Node& n = *scene.Get(over);
  EXPECT_EQ(n.Parent(), eye);

  // The main camera changes; the overlay follows within the frame.
  main->orthographic = true;
  main->orthographicSize = 7.0f;
  main->fieldOfView = 40.0f;
  main->keepWidthBelowAspect = 0.5f;
  scene.Get(eye)->SetPosition({1.0f, 2.0f, 3.0f});
  n.SetLocalPosition({0.0f, 1.0f, 0.0f});
  scene.Tick(kFrame);
  EXPECT_EQ(cam.clear, CameraClear::DepthOnly);
  EXPECT_TRUE(cam.orthographic);
  EXPECT_FLOAT_EQ(cam.orthographicSize, 7.0f);
  EXPECT_FLOAT_EQ(cam.fieldOfView, 40.0f);
  EXPECT_FLOAT_EQ(cam.keepWidthBelowAspect, 0.5f);
  EXPECT_FLOAT_EQ(cam.nearClip, 0.5f);
  EXPECT_FLOAT_EQ(cam.farClip, 300.0f);
  EXPECT_FLOAT_EQ(cam.viewport.x, 0.1f);
  EXPECT_FLOAT_EQ(cam.viewport.width, 0.8f);
  EXPECT_FLOAT_EQ(cam.depth, 3.0f);
  EXPECT_EQ(cam.cullingMask, 1 << 5);  // what it draws stays its own
  EXPECT_EQ(n.LocalPosition(), Vec3(0.0f));
  EXPECT_EQ(n.LocalScale(), Vec3(1.0f));
  EXPECT_EQ(n.Position(), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(cam.ProjectionMatrix(0.5f), main->ProjectionMatrix(0.5f));
  EXPECT_EQ(cam.ViewMatrix(), main->ViewMatrix());
}

// Removed on its first frame, its node and camera left as they are.
TEST_F(SnapToMainCamTest, RemovesItselfWhereItHasNoSecondCameraToDrive) {
  struct Case {
    const char* name;
    bool onMainNode, withCamera, withMain;
  };
  for (Case c : {Case{"on the main camera's node", true, true, true},
                 Case{"no camera on its node", false, false, true},
                 Case{"no main camera", false, true, false}}) {
    SCOPED_TRACE(c.name);
    main->SetEnabled(c.withMain);
    NodeRef node = c.onMainNode ? eye : scene.CreateNode("Other");
    if (c.withCamera && !c.onMainNode) scene.AddComponent<Camera>(node);
    ComponentRef snap = scene.AddComponent<SnapToMainCam>(node).Handle();
    scene.Tick(kFrame);
    EXPECT_EQ(scene.GetComponent(snap), nullptr);
    EXPECT_EQ(scene.Get(node)->GetComponent<SnapToMainCam>(), nullptr);
    EXPECT_EQ(scene.Get(node)->GetComponent<Camera>() != nullptr, c.withCamera);
    EXPECT_TRUE(scene.Get(node)->Parent().IsNull());
    EXPECT_FLOAT_EQ(main->depth, 2.0f);
  }
}

}  // namespace
}  // namespace ink::test
