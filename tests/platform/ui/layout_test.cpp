// Rect node layout against real canvases: anchors, pivots, sizes and the canvas scaler's
// width/height match; local scale about the pivot; where the UI puts the nodes themselves
// (pixels on an overlay, the scene plane on a camera canvas); and the dumped screen rectangle.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/content/scene_dump.h"
#include "platform/render/camera.h"
#include "platform/services/log.h"
#include "platform/ui/landscape_rect.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

struct LayoutCase {
  const char* name;
  int width, height;  // window pixels
  float match;
  RectLayout rect;
  UiRect expected;  // window pixels, origin bottom left
};

// The reference resolution is 1080 x 1920 throughout: at 540 x 960 a canvas unit is half a
// pixel whatever the match; on a square 1080 window the match decides.
const LayoutCase kLayouts[] = {
    {"CentredDefault", 540, 960, 0.0f, {}, {245, 455, 50, 50}},
    {"BottomLeftCorner",
     540,
     960,
     0.0f,
     {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100}},
     {5, 10, 100, 50}},
    {"TopRightCornerInset",
     540,
     960,
     0.0f,
     {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}},
     {480, 925, 50, 25}},
    {"TopLeftPivot",
     540,
     960,
     0.0f,
     {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 200}},
     {0, 860, 150, 100}},
    {"StretchFull",
     540,
     960,
     0.0f,
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
     {0, 0, 540, 960}},
    {"StretchWithMargin",
     540,
     960,
     0.0f,
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100}},
     {25, 25, 490, 910}},
    {"StretchWidthOnly",
     540,
     960,
     0.0f,
     {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, 80}},
     {10, 460, 520, 40}},
    {"PivotOffCentre",
     540,
     960,
     0.0f,
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {200, 200}},
     {245, 405, 100, 100}},
    {"SizeNeverNegative",
     540,
     960,
     0.0f,
     {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {-2000, -3000}},
     {0, 0, 0, 0}},
    {"SquareMatchWidth", 1080, 1080, 0.0f, {}, {490, 490, 100, 100}},
    {"SquareMatchHeight", 1080, 1080, 1.0f, {}, {511.875f, 511.875f, 56.25f, 56.25f}},
    {"SquareMatchHalfIsLogBlend", 1080, 1080, 0.5f, {}, {502.5f, 502.5f, 75, 75}},
    {"SquareMatchHeightCorner",
     1080,
     1080,
     1.0f,
     {{1, 0}, {1, 0}, {1, 0}, {-100, 100}, {100, 100}},
     {967.5f, 56.25f, 56.25f, 56.25f}},
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class UiLayoutTable : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};
class UiLayout : public UiFixture {};

TEST_P(UiLayoutTable, ResolvesToExpectedScreenRect) {
  const LayoutCase& c = GetParam();
  SetScreen(c.width, c.height);
  NodeRef canvas = MakeCanvas({1080, 1920}, c.match);
  NodeRef node = MakeRect(canvas, c.rect);
  EXPECT_TRUE(RectNear(R(node).ScreenRect(), c.expected));
  // The per-frame layout agrees with the one worked out on demand, and places the node at its
  // pivot in pixels.
  scene.AddComponent<Image>(node);
  Tick();
  const UiRect& drawn = N(node).GetComponent<Image>()->DrawnRect();
  EXPECT_TRUE(RectNear(drawn, c.expected));
  Vec2 pivot = drawn.Min() + c.rect.pivot * Vec2(drawn.width, drawn.height);
  EXPECT_NEAR(N(node).Position().x, pivot.x, 1e-3f);
  EXPECT_NEAR(N(node).Position().y, pivot.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, UiLayoutTable, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiLayout, ScaleFactorBlendsWidthAndHeightLogarithmically) {
  CanvasScaler scaler;
  for (float match : {0.0f, 0.25f, 0.5f, 1.0f}) {
    scaler.matchWidthOrHeight = match;
    float expected = std::exp(Lerp(std::log(720.0f / 1080.0f), std::log(1600.0f / 1920.0f), match));
    EXPECT_NEAR(scaler.ScaleFactor({720, 1600}), expected, 1e-6f) << match;
  }
  EXPECT_EQ(scaler.ScaleFactor({0, 960}), 1.0f);
}

TEST_F(UiLayout, ChildrenLayOutInTheirParentAndFollowItsScale) {
  NodeRef canvas = MakeCanvas();
  // A 400 x 400 panel centred on the screen, its child in its top right corner.
  NodeRef panel = MakeRect(canvas, {.size = {400, 400}});
  NodeRef child = MakeRect(panel, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}});
  EXPECT_TRUE(RectNear(R(child).ScreenRect(), {320, 530, 50, 50}));

  // Scaled to half about its pivot (the screen's centre), children and all: what a panel
  // opening with a scale tween looks like half way.
  N(panel).SetLocalScale({0.5f, 0.5f, 1.0f});
  EXPECT_TRUE(RectNear(R(panel).ScreenRect(), {220, 430, 100, 100}));
  EXPECT_TRUE(RectNear(R(child).ScreenRect(), {295, 505, 25, 25}));
  Tick();
  EXPECT_NEAR(N(child).Position().x, 320.0f, 1e-3f);  // the child's pivot, its top right
  EXPECT_NEAR(N(child).Position().y, 530.0f, 1e-3f);
}

TEST_F(UiLayout, APlainNodeStandsForItsParentsRectangle) {
  NodeRef canvas = MakeCanvas();
  NodeRef panel = MakeRect(canvas, {.position = {200, 0}, .size = {400, 400}});
  NodeRef group = scene.CreateNode("Group", panel);
  N(group).SetLocalPosition({50, 50, 3});  // the UI puts it back on the panel's pivot
  NodeRef child = MakeImage(group, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}});
  Tick();
  EXPECT_EQ(N(group).LocalPosition(), Vec3(0, 0, 3));
  EXPECT_TRUE(RectNear(N(child).GetComponent<Image>()->DrawnRect(), {270, 380, 50, 50}));
}

TEST_F(UiLayout, SettersMoveTheNodeAtOnce) {
  NodeRef canvas = MakeCanvas();
  NodeRef marker = MakeRect(canvas, {});
  NodeRef child = MakeRect(marker, {.position = {0, 100}});
  R(marker).SetAnchoredPosition({200, -100});
  // No frame has run: the node and its child are already where the layout puts them.
  EXPECT_NEAR(N(marker).Position().x, 370.0f, 1e-3f);
  EXPECT_NEAR(N(marker).Position().y, 430.0f, 1e-3f);
  EXPECT_NEAR(N(child).Position().y, 480.0f, 1e-3f);
}

TEST_F(UiLayout, ResizingTheWindowKeepsTheLayoutProportional) {
  NodeRef canvas = MakeCanvas();
  NodeRef bar = MakeImage(canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-80, 120}});
  Tick();
  EXPECT_TRUE(RectNear(N(bar).GetComponent<Image>()->DrawnRect(), {20, 880, 500, 60}));
  SetScreen(1080, 1920);
  Tick();
  EXPECT_TRUE(RectNear(N(bar).GetComponent<Image>()->DrawnRect(), {40, 1760, 1000, 120}));
}

// A hint placed under the squad upright goes to the lower left corner while the window lies on
// its side, and back where it was when it stands up again.
TEST_F(UiLayout, ALandscapePlacementHoldsOnlyWhileTheScreenIsWiderThanTall) {
  NodeRef canvas = MakeCanvas({1080, 1920}, 0.5f);
  NodeRef hint = MakeImage(canvas, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {940, 200}});
  LandscapeRect& turned = scene.AddComponent<LandscapeRect>(hint, [](LandscapeRect& l) {
    l.anchorMin = l.anchorMax = l.pivot = {0, 0};
    l.anchoredPosition = {40, 60};
    l.sizeDelta = {620, 260};
  });
  const Image& image = *N(hint).GetComponent<Image>();
  Tick();
  EXPECT_FALSE(turned.Applied());
  EXPECT_TRUE(RectNear(image.DrawnRect(), {35, 30, 470, 100}));
  SetScreen(960, 540);
  Tick();
  EXPECT_TRUE(turned.Applied());
  EXPECT_TRUE(RectNear(image.DrawnRect(), {20, 30, 310, 130}));
  SetScreen(540, 960);
  Tick();
  EXPECT_TRUE(RectNear(image.DrawnRect(), {35, 30, 470, 100}));

  // A paused game still lays its interface out for the way the window is held.
  scene.SetPaused(true);
  SetScreen(960, 540);
  Tick();
  EXPECT_TRUE(turned.Applied());
  EXPECT_TRUE(RectNear(image.DrawnRect(), {20, 30, 310, 130}));
}

TEST_F(UiLayout, CameraCanvasPlacesNodesOnThePlaneInFrontOfTheCamera) {
  NodeRef eye = scene.CreateNode("Camera");
  N(eye).SetPositionAndRotation({1, 5, -8}, Euler(20, 30, 0));
  Camera& camera = scene.AddComponent<Camera>(eye);
  NodeRef canvas = scene.CreateNode("AimCanvas");
  scene.AddComponent<Canvas>(canvas, [&](Canvas& c) {
    c.renderMode = RenderMode::ScreenSpaceCamera;
    c.worldCamera = Scene::RefTo(camera);
    c.planeDistance = 12;
  });
  scene.AddComponent<CanvasScaler>(canvas);
  NodeRef centre = MakeRect(canvas, {.size = {40, 40}});
  NodeRef offCentre = MakeRect(canvas, {.position = {300, -500}, .size = {40, 40}});
  Tick();

  // The centred marker sits on the camera's forward axis, planeDistance away.
  Vec3 onAxis = N(eye).Position() + N(eye).Forward() * 12.0f;
  Vec3 p = N(centre).Position();
  EXPECT_NEAR(glm::distance(p, onAxis), 0.0f, 1e-4f);

  // Any marker's scene position is what the camera sees under its rectangle on screen.
  Vec3 seen = camera.WorldToScreenPoint(N(offCentre).Position(), 540, 960);
  Vec2 drawnAt = R(offCentre).ScreenRect().Center();
  EXPECT_NEAR(seen.x, drawnAt.x, 1e-2f);
  EXPECT_NEAR(seen.y, drawnAt.y, 1e-2f);
  EXPECT_NEAR(seen.z, 12.0f, 1e-3f);
  EXPECT_TRUE(RectNear(R(offCentre).ScreenRect(), {410, 220, 20, 20}));

  // When the camera moves, the plane goes with it.
  N(eye).SetPosition({0, 0, 0});
  Tick();
  EXPECT_NEAR(glm::distance(N(centre).Position(), N(eye).Forward() * 12.0f), 0.0f, 1e-4f);
}

TEST_F(UiLayout, SettingAWorldPositionMovesTheAnchoredPosition) {
  NodeRef canvas = MakeCanvas();
  NodeRef panel = MakeRect(canvas, {{1, 0}, {1, 0}, {1, 0}, {-50, 50}, {400, 400}});
  NodeRef marker = MakeRect(panel, {{0, 1}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {40, 40}});
  N(panel).SetLocalScale({0.5f, 0.5f, 1.0f});
  R(marker).SetPosition({100, 200, 0});  // an overlay: window pixels
  EXPECT_NEAR(N(marker).Position().x, 100.0f, 1e-3f);
  EXPECT_NEAR(N(marker).Position().y, 200.0f, 1e-3f);
  EXPECT_TRUE(RectNear(R(marker).ScreenRect(), {95, 195, 10, 10}));

  NodeRef eye = scene.CreateNode("Camera");
  N(eye).SetPositionAndRotation({0, 3, -10}, Euler(15, -10, 0));
  Camera& camera = scene.AddComponent<Camera>(eye);
  N(canvas).GetComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
  N(canvas).GetComponent<Canvas>()->worldCamera = Scene::RefTo(camera);
  Vec3 target = camera.ScreenToWorldPoint({400, 300}, 100.0f, 540, 960);
  R(marker).SetPosition(target);
  EXPECT_NEAR(glm::distance(N(marker).Position(), target), 0.0f, 1e-2f);
}

TEST_F(UiLayout, CameraCanvasWithoutCameraFallsBackToOverlay) {
  LogCapture log(scene.log());
  NodeRef canvas = scene.CreateNode("Lost");
  scene.AddComponent<Canvas>(canvas,
                             [](Canvas& c) { c.renderMode = RenderMode::ScreenSpaceCamera; });
  NodeRef node = MakeImage(canvas, {});
  Tick(3);
  EXPECT_TRUE(RectNear(N(node).GetComponent<Image>()->DrawnRect(), {220, 430, 100, 100}));
  EXPECT_NEAR(N(node).Position().x, 270.0f, 1e-3f);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Lost\""), 1);
}

TEST_F(UiLayout, SceneDumpShowsEveryRectNodesScreenRect) {
  NodeRef canvas = MakeCanvas();
  NodeRef button = MakeRect(canvas, {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 120}}, "Play");
  nlohmann::json dump = nlohmann::json::parse(DumpScene(scene));
  const nlohmann::json& fields = dump["roots"][0]["children"][0]["components"][0]["fields"];
  EXPECT_EQ(fields["screenRect"], nlohmann::json::parse("[50, 100, 200, 60]"));
  EXPECT_EQ(fields["anchoredPosition"], nlohmann::json::parse("[100, 200]"));
  (void)button;
}

}  // namespace
}  // namespace ink::test
