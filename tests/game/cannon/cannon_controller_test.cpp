// The paint cannon on a real scene: a camera, the drag pad on a canvas placed in front of it,
// the shipped paint balls in a real pool, and the pointer pushed through the real input. The
// fire timer frame by frame, when holding does nothing, the start rotation, the launch along
// the barrel through the marker, and the two aiming steps the frame does not run.
#include "game/cannon/cannon_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "tests/game/cannon/cannon_fixture.h"

namespace ink::test {
namespace {

// The camera of the shipped scene with the aim canvas 18 units in front of it; the cannon
// sits behind and below, turned 30 degrees off the marker so that any aiming shows, with its
// muzzle a unit down the barrel. A second marker lies on an overlay canvas.
constexpr const char* kRig = R"({"name": "Rig", "children": [
  {"name": "Camera", "id": "camera", "tag": "MainCamera", "position": [0, 10, -8],
   "rotation": [35, 0, 0], "components": [{"type": "Camera"}]},
  {"name": "AimCanvas", "components": [
    {"type": "Canvas", "renderMode": "ScreenSpaceCamera", "worldCamera": "#camera",
     "planeDistance": 18},
    {"type": "CanvasScaler", "id": "scaler", "referenceResolution": [1080, 1920],
     "matchWidthOrHeight": 0.5}],
   "children": [
    {"name": "Pad", "components": [
      {"type": "RectNode", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [1, 1, 1, 0]},
      {"type": "CustomInput", "id": "pad", "handle": "#h1", "handle2": "#h2",
       "canvasScaler": "#scaler", "speed": 2, "maxMagnitude": 60}]},
    {"name": "Handle", "components": [
      {"type": "RectNode", "id": "h1", "sizeDelta": [22, 22]},
      {"type": "Image", "raycastTarget": false}]},
    {"name": "Handle2", "components": [
      {"type": "RectNode", "id": "h2", "sizeDelta": [120, 120]},
      {"type": "Image", "raycastTarget": false}]}]},
  {"name": "Overlay", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
    {"name": "Shown", "components": [
      {"type": "RectNode", "id": "shown", "anchorMin": [0, 0], "anchorMax": [0, 0],
       "sizeDelta": [30, 30]}]}]},
  {"name": "Cannon", "position": [0, 3, -5], "rotation": [0, 30, 0], "components": [
    {"type": "CannonController", "rotspeed": 30, "aim": "#aim", "firePoint": "#muzzle",
     "fireRate": 0.25, "shootSpeed": 100, "aimRect": "#shown", "aimRect2": "#h2",
     "rectSpeed": 300, "input": "#pad"}],
   "children": [{"name": "Muzzle", "id": "muzzle", "position": [0, 0, 1]}]},
  {"name": "Aim", "id": "aim"}]})";

const Quat kStartRotation = Euler(0.0f, 30.0f, 0.0f);

bool SameRotation(Quat a, Quat b) {
  return glm::length(Forward(a) - Forward(b)) < 1e-5f &&
         glm::length(a * kVec3Up - b * kVec3Up) < 1e-5f;
}

void ExpectNear(Vec3 got, Vec3 want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

class CannonControllerTest : public CannonFixture {
 protected:
  // A fresh rig in place of the last one, wired as the level manager wires it: Init with the
  // ball pool as the source of shots (every request is logged with its frame), then InitLevel.
  CannonController& MakeRig() {
    if (!rig.IsNull()) scene.Destroy(rig);
    rig = SpawnText("cannon_rig", kRig);
    CannonController& c = *Get<CannonController>(rig, "Cannon");
    c.Init([this] {
      shotFrames.push_back(frame);
      return balls->GetFromPool();
    });
    c.InitLevel(MakeColor(ColorState::BLUE, {0, 0, 1, 1}, {}, {0, 0, 1, 1}));
    shotFrames.clear();
    frame = 0;
    return c;
  }
  RectNode& Marker() { return *Get<RectNode>(rig, "AimCanvas/Handle2"); }
  Node& Aim() { return NodeAt(rig, "Aim"); }
  Node& Muzzle() { return NodeAt(rig, "Cannon/Muzzle"); }

  // One frame of `dt`, with the pointer held at `at` or released; a held pointer that moved
  // is a drag.
  void Frame(bool hold, float dt = 0.1f, Vec2 at = {270, 480}) {
    if (hold && !held) Input::Of(scene).Push({PointerPhase::Down, at});
    if (hold && held && at != pointerAt) Input::Of(scene).Push({PointerPhase::Move, at});
    if (!hold && held) Input::Of(scene).Push({PointerPhase::Up, pointerAt});
    held = hold;
    pointerAt = at;
    ++frame;
    scene.Tick(dt);
  }
  void Release() {
    if (held) Frame(false);
  }

  NodeRef rig;
  int frame = 0;  // 1 on the first frame after MakeRig
  std::vector<int> shotFrames;
  bool held = false;
  Vec2 pointerAt{0.0f};
};

struct TimerCase {
  const char* name;
  float fireRate;
  float frameTime;
  const char* holds;  // one frame each: 'H' held, '.' released
  std::vector<int> shots;
};

TEST_F(CannonControllerTest, FireTimerRunsOnlyWhileHeldAndFiresAtMostOnceAFrame) {
  const TimerCase cases[] = {
      {"the first held frame fires, then every third", 0.25f, 0.1f, "HHHHHHHH", {1, 4, 7}},
      {"a release keeps what was left of the wait", 0.25f, 0.1f, "H.HHHH", {1, 5}},
      {"however long the release", 0.25f, 0.1f, "HH.....HH", {1, 9}},
      {"a rate shorter than a frame fires every held frame",
       0.05f,
       0.1f,
       "HHH.HH",
       {1, 2, 3, 5, 6}},
      {"a rate of exactly a frame fires every held frame", 0.1f, 0.1f, "HHHH", {1, 2, 3, 4}},
      {"60 frames a second", 0.09f, kFrame, "HHHHHHHHHHHHHH", {1, 7, 13}},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    CannonController& cannon = MakeRig();
    cannon.fireRate = c.fireRate;
    cannon.StartMove();
    for (const char* h = c.holds; *h; ++h) Frame(*h == 'H', c.frameTime);
    EXPECT_EQ(shotFrames, c.shots);
    Release();
  }
}

struct OffCase {
  const char* name;
  void (*before)(CannonController&);
  bool padMoves;  // the pad itself is still on
};

TEST_F(CannonControllerTest, WhenOffHoldingNeitherTurnsNorFires) {
  const OffCase cases[] = {
      {"before StartMove", [](CannonController&) {}, false},
      {"after Reset",
       [](CannonController& c) {
         c.StartMove();
         c.Reset();
       },
       false},
      {"after the level ended",
       [](CannonController& c) {
         c.StartMove();
         c.isListening = false;
       },
       true},
  };
  for (const OffCase& c : cases) {
    SCOPED_TRACE(c.name);
    CannonController& cannon = MakeRig();
    c.before(cannon);
    Frame(true);
    Frame(true, 0.1f, {300, 540});
    Frame(true, 0.1f, {330, 600});
    EXPECT_TRUE(shotFrames.empty());
    EXPECT_TRUE(SameRotation(cannon.node().Rotation(), kStartRotation));
    EXPECT_EQ(cannon.curFireTime, 0.0f);
    EXPECT_EQ(Marker().AnchoredPosition() != Vec2(0.0f), c.padMoves);
    Release();
  }
}

TEST_F(CannonControllerTest, ResetRestoresTheRotationInitRecorded) {
  CannonController& cannon = MakeRig();
  EXPECT_TRUE(SameRotation(cannon.startRot, kStartRotation));

  cannon.node().SetRotation(Euler(10.0f, -50.0f, 5.0f));
  cannon.InitLevel({});
  EXPECT_TRUE(SameRotation(cannon.node().Rotation(), kStartRotation));
  EXPECT_FALSE(cannon.isListening);

  cannon.node().SetRotation(Euler(-20.0f, 80.0f, 0.0f));
  cannon.StartMove();
  Frame(true);
  Frame(true, 0.1f, {400, 700});
  EXPECT_FALSE(SameRotation(cannon.node().Rotation(), kStartRotation));
  EXPECT_GT(cannon.curFireTime, 0.0f);
  cannon.Reset();
  EXPECT_TRUE(SameRotation(cannon.node().Rotation(), kStartRotation));
  EXPECT_FALSE(cannon.isListening);
  EXPECT_EQ(cannon.curFireTime, 0.0f);
  EXPECT_FALSE(Get<CustomInput>(rig, "AimCanvas/Pad")->isListening);
  EXPECT_EQ(Marker().AnchoredPosition(), Vec2(0.0f));
}

// The press and a drag arrive in one frame, so the first shot already aims off centre. With
// gravity off the ball keeps to the barrel's line, which runs through the marker.
TEST_F(CannonControllerTest, BallLeavesTheMuzzleAlongTheBarrelTowardsTheMarker) {
  CannonController& cannon = MakeRig();
  cannon.StartMove();
  Input::Of(scene).Push({PointerPhase::Down, {270, 480}});
  Input::Of(scene).Push({PointerPhase::Move, {330, 560}});
  held = true;
  pointerAt = {330, 560};
  Frame(true, 0.1f, pointerAt);
  ASSERT_EQ(shotFrames, std::vector<int>{1});
  EXPECT_NE(Marker().AnchoredPosition(), Vec2(0.0f));

  const Vec3 target = Marker().node().Position();
  ExpectNear(Aim().Position(), target, 1e-5f, "aim on the marker");
  const Vec3 barrel = glm::normalize(target - cannon.node().Position());
  ExpectNear(cannon.node().Forward(), barrel, 1e-5f, "barrel at the aim");
  EXPECT_NEAR(glm::dot(cannon.node().Up(), kVec3Up), glm::length(Vec2(barrel.x, barrel.z)), 1e-5f)
      << "no roll";

  ASSERT_EQ(balls->activeBulletsDic.Count(), 1u);
  auto* ball = dynamic_cast<Bullet*>(scene.Get(balls->activeBulletsDic.Entries()[0].value));
  ASSERT_NE(ball, nullptr);
  const Vec3 muzzle = Muzzle().Position();
  ExpectNear(ball->node().Position(), muzzle, 1e-5f, "starts at the muzzle");
  ExpectNear(ball->fireDir, barrel * 100.0f, 1e-3f, "launch vector");

  Get<RigidBody>(ball->NodeHandle())->useGravity = false;
  Release();
  for (int i = 0; i < 10; ++i) scene.Tick(kFrame);
  auto* body = Get<RigidBody>(ball->NodeHandle());
  const float mass = body->mass;
  ExpectNear(body->Velocity(), barrel * 100.0f * Time::kFixedDeltaTime / mass, 1e-3f, "velocity");
  // The ball, the muzzle and the marker on one line, the ball past the muzzle towards it.
  const Vec3 along = ball->node().Position() - muzzle;
  EXPECT_GT(glm::dot(along, barrel), 1.0f);
  EXPECT_LT(glm::length(glm::cross(along, barrel)), 1e-3f);
  EXPECT_LT(glm::length(glm::cross(target - muzzle, barrel)), 1e-3f);
}

struct SourceCase {
  const char* name;
  CannonController::BulletSource source;
};

TEST_F(CannonControllerTest, WithoutABallTheShotIsSkipped) {
  const SourceCase cases[] = {
      {"pool empty", [] { return static_cast<AutoDestructable*>(nullptr); }},
      {"no source installed", {}},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    CannonController& cannon = MakeRig();
    cannon.Init(c.source);
    cannon.StartMove();
    Frame(true);
    Frame(true, 0.1f, {400, 700});
    EXPECT_FALSE(SameRotation(cannon.node().Rotation(), kStartRotation));  // aiming goes on
    EXPECT_NEAR(cannon.curFireTime, 0.25f - 0.2f, 1e-6f);
    EXPECT_EQ(balls->activeBulletsDic.Count(), 0u);
    Release();
  }
}

// TargetUi pushes the marker against the pointer's motion and shows the second marker over
// the aim on screen; unlike the frame's step, a release clears the timer.
TEST_F(CannonControllerTest, TargetUiMovesTheMarkerAgainstTheDragAndFiresOnEveryPress) {
  CannonController& cannon = MakeRig();
  cannon.SetEnabled(false);  // only the calls below aim
  auto step = [&](bool hold, Vec2 at) {
    Frame(hold, 0.1f, at);
    cannon.TargetUi();
  };
  step(true, {270, 480});
  EXPECT_EQ(cannon.startVector, Vec3(270, 480, 0));
  EXPECT_EQ(Marker().AnchoredPosition(), Vec2(0.0f));
  EXPECT_EQ(shotFrames, std::vector<int>{1});

  step(true, {290, 480});  // 20 px right: the marker goes 300 x 0.1 left
  EXPECT_NEAR(Marker().AnchoredPosition().x, -30.0f, 1e-4f);
  EXPECT_NEAR(Marker().AnchoredPosition().y, 0.0f, 1e-4f);
  step(true, {290, 380});  // down: the marker goes up
  EXPECT_NEAR(Marker().AnchoredPosition().x, -30.0f, 1e-4f);
  EXPECT_NEAR(Marker().AnchoredPosition().y, 30.0f, 1e-4f);
  EXPECT_EQ(Marker().node().LocalPosition().z, 0.0f);
  EXPECT_EQ(cannon.startVector, Vec3(290, 380, 0));

  const Vec3 aim = Aim().Position();
  ExpectNear(aim, Marker().node().Position(), 1e-5f, "aim on the marker");
  ExpectNear(cannon.node().Forward(), glm::normalize(aim - cannon.node().Position()), 1e-5f,
             "barrel at the aim");
  const Camera* camera = Camera::Main(scene);
  ASSERT_NE(camera, nullptr);
  const Vec3 seen =
      camera->WorldToScreenPoint(aim, Screen::Of(scene).width, Screen::Of(scene).height);
  const Vec2 shown = Get<RectNode>(rig, "Overlay/Shown")->ScreenRect().Center();
  EXPECT_NEAR(shown.x, seen.x, 1e-2f);
  EXPECT_NEAR(shown.y, seen.y, 1e-2f);
  EXPECT_EQ(shotFrames, std::vector<int>{1});  // 0.25 s not yet out

  step(false, {290, 380});
  EXPECT_EQ(cannon.curFireTime, 0.0f);
  step(true, {290, 380});
  EXPECT_EQ(shotFrames, (std::vector<int>{1, 5}));
  Release();
}

struct TurnCase {
  const char* name;
  Vec2 move;         // pixels in one frame
  float pitch, yaw;  // degrees the frame turns by, at 30 a second over 0.1 s
};

// RotateAim turns by the drag itself: a whole pixel or more turns at the full rate, less
// than a pixel proportionally slower. Dragging right turns right, dragging up raises the aim.
TEST_F(CannonControllerTest, RotateAimTurnsWithTheDragAtFullRateFromOnePixel) {
  const TurnCase cases[] = {
      {"half a pixel right", {0.5f, 0}, 0, 1.5f},
      {"three pixels right", {3, 0}, 0, 3},
      {"forty pixels left", {-40, 0}, 0, -3},
      {"half a pixel up", {0, 0.5f}, -1.5f, 0},
      {"a pixel exactly, up and right", {0.6f, 0.8f}, -2.4f, 1.8f},
      {"five pixels down and left", {-3, -4}, 2.4f, -1.8f},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    CannonController& cannon = MakeRig();
    cannon.SetEnabled(false);
    cannon.StartMove();
    const Vec2 press{270, 480};
    Frame(true, 0.1f, press);
    cannon.node().SetRotation(kQuatIdentity);
    cannon.RotateAim();  // the press itself turns nothing
    EXPECT_TRUE(SameRotation(cannon.node().Rotation(), kQuatIdentity));
    Frame(true, 0.1f, press + c.move);
    cannon.RotateAim();
    const Quat want = Euler(c.pitch, c.yaw, 0.0f);
    EXPECT_TRUE(SameRotation(cannon.node().Rotation(), want))
        << "forward " << cannon.node().Forward().x << ", " << cannon.node().Forward().y;
    EXPECT_EQ(cannon.startVector, Vec3(press + c.move, 0.0f));
    EXPECT_EQ(shotFrames, std::vector<int>{1});
    Release();
    cannon.RotateAim();
    EXPECT_EQ(cannon.curFireTime, 0.0f);
  }

  // Off, it neither turns nor touches the timer, not even on the release.
  CannonController& cannon = MakeRig();
  cannon.SetEnabled(false);
  cannon.StartMove();
  Frame(true);
  cannon.RotateAim();
  cannon.isListening = false;
  const Quat before = cannon.node().Rotation();
  const float timer = cannon.curFireTime;
  Frame(true, 0.1f, {300, 480});
  cannon.RotateAim();
  Frame(false);
  cannon.RotateAim();
  EXPECT_TRUE(SameRotation(cannon.node().Rotation(), before));
  EXPECT_EQ(cannon.curFireTime, timer);
  EXPECT_GT(timer, 0.0f);
}

}  // namespace
}  // namespace ink::test
