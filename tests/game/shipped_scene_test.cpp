// The shipped main scene: it builds and runs without a warning, its interface reads and
// answers the pointer as laid out (540 x 960, so canvas units are half pixels), and the aim
// pad under it moves its markers.
#include <gtest/gtest.h>

#include <vector>

#include "game/camera/pixel_size_oscillator.h"
#include "game/camera/pixelation_post.h"
#include "game/camera/pixelation_transition.h"
#include "game/camera/snap_to_main_cam.h"
#include "game/cannon/cannon_controller.h"
#include "game/cannon/custom_input.h"
#include "game/flow/level_manager.h"
#include "game/ui/pause_panel.h"
#include "game/ui/ui_manager.h"
#include "platform/input/input.h"
#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

class ShippedSceneTest : public GameFixture {
 protected:
  ShippedSceneTest() : logged(scene.log()) { root = Spawn("scene"); }

  // Down at `from`, a move to `to` and the up there, a frame each.
  void Drag(Vec2 from, Vec2 to) {
    for (PointerEvent e :
         {PointerEvent{PointerPhase::Down, from}, PointerEvent{PointerPhase::Move, to},
          PointerEvent{PointerPhase::Up, to}}) {
      Input::Of(scene).Push(e);
      scene.Tick(kFrame);
    }
  }
  void Tap(Vec2 at) {
    Input::Of(scene).Push({PointerPhase::Down, at});
    scene.Tick(kFrame);
    Input::Of(scene).Push({PointerPhase::Up, at});
    scene.Tick(kFrame);
  }
  // The screen transition has just started: it pixelates the view well past the camera's
  // resting cell size, then ends at that size.
  void ExpectTransitionPlaysOut(PixelationTransition& transition, PixelationPost& post,
                                float rest) {
    EXPECT_TRUE(transition.Playing());
    Run(0.3f);
    EXPECT_GT(post._cellSize, rest * 10.0f);
    Run(1.0f);
    EXPECT_FALSE(transition.Playing());
    EXPECT_FLOAT_EQ(post._cellSize, rest);
  }
  bool Shown(std::string_view path) { return NodeAt(root, path).ActiveInHierarchy(); }
  std::string TextAt(std::string_view path) { return Get<Label>(root, path)->Text(); }

  LogCapture logged;
  NodeRef root;
};

TEST_F(ShippedSceneTest, BuildsAndRunsQuietly) {
  ASSERT_FALSE(root.IsNull());
  Run(0.5f);
  for (const LogLine& line : logged.Lines()) {
    EXPECT_LT(line.level, LogLevel::Warning) << line.tag << ": " << line.text;
  }
}

// The screen effects as the scene wires them: the overlay camera under the main one draws
// only the cannon's layer, which the main camera leaves out; the next and retry buttons play
// the pixelation transition; the detection cut-scene makes the picture shimmer.
TEST_F(ShippedSceneTest, TheScreenEffectsAreWiredToTheCameraTheButtonsAndTheCutScene) {
  scene.Tick(kFrame);
  Node& eye = NodeAt(root, "Main Camera");
  Camera& main = *eye.GetComponent<Camera>();
  SnapToMainCam* overlay = Get<SnapToMainCam>(root, "Main Camera/OverlayCamera");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(scene.Get(overlay->mainCam), &main);
  Camera& over = *scene.Get(overlay->thisCam);
  const uint32_t cannonLayer = 1u << NodeAt(root, "Main Camera/Cannon/Barrel").Layer();
  EXPECT_EQ(uint32_t(over.cullingMask), cannonLayer);
  EXPECT_EQ(uint32_t(main.cullingMask) & cannonLayer, 0u);
  EXPECT_GT(over.depth, main.depth);

  PixelationPost& post = *eye.GetComponent<PixelationPost>();
  ASSERT_NE(post._shader, nullptr);
  const float rest = post._cellSize;
  auto& transition = *Get<PixelationTransition>(root, "Main Camera/ScreenTransition");
  for (const char* path : {"UI/WinPanel", "UI/LosePanel"}) {
    SCOPED_TRACE(path);
    NodeAt(root, path).SetActive(true);
    NodeAt(root, path).GetComponentInChildren<Button>()->Click();
    NodeAt(root, path).SetActive(false);
    ExpectTransitionPlaysOut(transition, post, rest);
  }

  auto& shimmer = *Get<PixelSizeOscillator>(root, "Game/Squad/CutScene/Shimmer");
  EXPECT_EQ(scene.Get(shimmer.pixelCam), &post);
  EXPECT_FALSE(shimmer.IsLive());
  Get<DieCutScene>(root, "Game/Squad/CutScene")->StartCutscene();
  Run(0.1f);
  EXPECT_GE(post._cellSize, shimmer.startValue);
  EXPECT_LE(post._cellSize, shimmer.endValue);
  Run(3.0f);
  EXPECT_FALSE(shimmer.IsLive());
  EXPECT_FLOAT_EQ(post._cellSize, rest);
}

TEST_F(ShippedSceneTest, TheInterfaceShowsTheFirstLevelAndItsPickerJumpsToAnother) {
  scene.Tick(kFrame);  // the level manager starts the game on the first frame
  LevelManager& manager = *Get<LevelManager>(root, "Game/LevelManager");
  ASSERT_GE(manager.levels.size(), 8u);
  EXPECT_EQ(TextAt("UI/InGame/Level/Number"), "1");
  EXPECT_EQ(TextAt("UI/InGame/NextLevel/Number"), "2");
  EXPECT_EQ(TextAt("UI/WinPanel/Title"), "LEVEL 1 COMPLETE");
  EXPECT_EQ(TextAt("UI/LosePanel/Title"), "LEVEL 1 FAIL");
  EXPECT_EQ(TextAt("UI/Tutorial/MainText"), "HOLD AND DRAG TO PAINT THE WALL");
  EXPECT_TRUE(Shown("UI/StartText"));
  for (const char* hidden : {"UI/WinPanel", "UI/LosePanel", "UI/Detected", "UI/Levels"}) {
    EXPECT_FALSE(Shown(hidden)) << hidden;
  }

  Tap({58, 793});  // the LEVELS control on the left, under the bar
  ASSERT_TRUE(Shown("UI/Levels"));
  EXPECT_EQ(TextAt("UI/Levels/Level8/Caption"), "LEVEL 8");
  EXPECT_FALSE(manager.isListening) << "a press on a control does not start the level";
  Tap({270, 690});  // the second button of the top row: LEVEL 2
  EXPECT_EQ(manager.currentLevelCount, 1);
  EXPECT_EQ(scene.prefs().GetInt("lvl", -1), 1);
  EXPECT_EQ(TextAt("UI/InGame/Level/Number"), "2");
  EXPECT_FALSE(Shown("UI/Levels")) << "the picked level closes the picker";
  EXPECT_FALSE(manager.isListening);
  Tap({270, 400});  // the level itself
  EXPECT_TRUE(manager.isListening);
  EXPECT_FALSE(Shown("UI/StartText"));
}

// A pick plays the transition once its level has loaded: picked during the detection
// cut-scene, the transition comes back to the rest, not to the shimmer the load switched off.
TEST_F(ShippedSceneTest, APickFromThePickerPlaysTheTransitionFromTheNewLevel) {
  scene.Tick(kFrame);
  PixelationPost& post = *NodeAt(root, "Main Camera").GetComponent<PixelationPost>();
  const float rest = post._cellSize;
  auto& transition = *Get<PixelationTransition>(root, "Main Camera/ScreenTransition");
  Get<DieCutScene>(root, "Game/Squad/CutScene")->StartCutscene();
  Run(0.1f);
  ASSERT_NE(post._cellSize, rest) << "the shimmer is on";
  Tap({58, 793});   // LEVELS
  Tap({270, 690});  // LEVEL 2
  EXPECT_EQ(Get<LevelManager>(root, "Game/LevelManager")->currentLevelCount, 1);
  ExpectTransitionPlaysOut(transition, post, rest);
}

TEST_F(ShippedSceneTest, ADragOverTheLevelMovesTheAimMarkersAndPanelsShieldThem) {
  scene.Tick(kFrame);
  RectNode& marker = *Get<RectNode>(root, "AimCanvas/Pad/Handle2");
  Tap({270, 400});  // starts the level
  Drag({270, 400}, {300, 400});
  float moved = marker.AnchoredPosition().x;
  EXPECT_GT(moved, 0.0f);

  NodeAt(root, "UI/LosePanel").SetActive(true);
  Drag({270, 700}, {330, 700});  // over the panel's dimmed screen, above its button
  EXPECT_EQ(marker.AnchoredPosition().x, moved) << "the open panel takes the drag";
}

// Holding a control (LEVELS) must not fire the cannon the level already listens to; holding
// the level itself does.
TEST_F(ShippedSceneTest, OnlyAPressOnTheLevelFiresTheCannon) {
  scene.Tick(kFrame);
  LevelManager& manager = *Get<LevelManager>(root, "Game/LevelManager");
  CannonController& cannon = *scene.Get(manager.cannonController);
  int shots = 0;
  cannon.GetBullet = [&shots, lend = cannon.GetBullet] {
    ++shots;
    return lend();
  };
  Tap({270, 400});  // starts the level
  ASSERT_TRUE(manager.isListening);
  Input::Of(scene).Push({PointerPhase::Down, {270, 400}});
  Run(0.3f);
  Input::Of(scene).Push({PointerPhase::Up, {270, 400}});
  scene.Tick(kFrame);
  const int fired = shots;
  EXPECT_GT(fired, 0) << "a press held on the level fires";

  Input::Of(scene).Push({PointerPhase::Down, {58, 793}});  // on LEVELS, and held there
  Run(0.5f);
  EXPECT_EQ(shots, fired) << "a held control fires nothing";
  Input::Of(scene).Push({PointerPhase::Up, {58, 793}});
  scene.Tick(kFrame);
  EXPECT_TRUE(Shown("UI/Levels"));
}

// Every control, the hidden panels' too, is at least 48 dp (72 pixels) across both ways and
// wholly on the screen: the game's own size, a long phone and a tablet, each upright and on
// its side.
TEST_F(ShippedSceneTest, EveryControlIsALargeEnoughTargetOnTheScreen) {
  scene.Tick(kFrame);
  for (const char* panel : {"UI/Levels", "UI/WinPanel", "UI/LosePanel", "UI/Pause/PausePanel"}) {
    NodeAt(root, panel).SetActive(true);
  }
  std::vector<Button*> buttons;
  scene.Get(root)->GetComponentsInChildren(buttons);
  std::vector<PauseButton*> pauses;
  scene.Get(root)->GetComponentsInChildren(pauses);
  ASSERT_GE(buttons.size(), 15u);  // the picker shows a button a shipped level
  ASSERT_EQ(pauses.size(), 1u);
  std::vector<Component*> controls(buttons.begin(), buttons.end());
  controls.push_back(pauses.front());
  for (Vec2 size : {Vec2(540, 960), Vec2(960, 540), Vec2(1080, 2400), Vec2(2400, 1080),
                    Vec2(1536, 2048), Vec2(2048, 1536)}) {
    Screen::Of(scene).width = int(size.x);
    Screen::Of(scene).height = int(size.y);
    scene.Tick(kFrame);
    for (Component* control : controls) {
      const Graphic* g = control->node().GetComponent<Image>();
      ASSERT_NE(g, nullptr) << control->node().Name();
      EXPECT_GE(g->DrawnRect().width, 72.0f) << control->node().Name() << " at " << size.x;
      EXPECT_GE(g->DrawnRect().height, 72.0f) << control->node().Name() << " at " << size.x;
      const UiRect r = g->DrawnRect();
      EXPECT_TRUE(r.x >= 0.0f && r.y >= 0.0f && r.x + r.width <= size.x && r.y + r.height <= size.y)
          << control->node().Name() << " leaves the " << size.x << "x" << size.y << " screen";
    }
  }
}

}  // namespace
}  // namespace ink::test
