#include "game/cannon/cannon_controller.h"

#include <glm/geometric.hpp>

#include "game/cannon/bullet.h"
#include "platform/audio/audio.h"
#include "platform/content/fields.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void CannonController::Fields(FieldVisitor& v) {
  v("rotspeed", rotspeed);
  v("aim", aim);
  v("firePoint", firePoint);
  v("fireRate", fireRate, FieldRange{0, 1e6});
  if (!v.IsReading()) v("curFireTime", curFireTime);
  v("shootSpeed", shootSpeed, FieldRange{0, 1e6});
  if (!v.IsReading()) {
    v("startColorInfo", startColorInfo);
    v("startRot", startRot);
    // A callback has no value to show; whether Init installed one does.
    bool installed = bool(GetBullet);
    v("GetBullet", installed);
    v("startVector", startVector);
    v("isListening", isListening);
  }
  v("aimRect", aimRect);
  v("aimRect2", aimRect2);
  v("rectSpeed", rectSpeed);
  v("input", input);
}

void CannonController::Init(BulletSource GetBullet_) {
  curFireTime = 0.0f;
  GetBullet = std::move(GetBullet_);
  startRot = node().Rotation();
}

void CannonController::InitLevel(const ColorInfo& startColorInfo_) {
  Reset();
  curFireTime = 0.0f;
  startColorInfo = startColorInfo_;
}

void CannonController::StartMove() {
  if (CustomInput* pad = scene().Get(input)) pad->StartListening();
  isListening = true;
}

void CannonController::Reset() {
  if (CustomInput* pad = scene().Get(input)) pad->Reset();
  isListening = false;
  curFireTime = 0.0f;
  node().SetRotation(startRot);
}

// The ball starts at the muzzle and is pushed along the barrel, which the aiming step keeps
// pointed at the marker. An empty pool (or no pool yet) just means no shot this time.
void CannonController::Shoot() {
  Node* muzzle = scene().Get(firePoint);
  if (!muzzle || !GetBullet) return;
  AutoDestructable* ball = GetBullet();
  if (!ball) return;
  ball->node().SetPosition(muzzle->Position());
  if (auto* bullet = dynamic_cast<Bullet*>(ball)) bullet->FireBullet(shootSpeed * node().Forward());
  Audio::Of(scene()).Play("shot");
}

void CannonController::Update() {
  TargetUi2();
}

void CannonController::TargetUi2() {
  const Input& pointer = Input::Of(scene());
  if (!isListening || !pointer.Held()) return;
  // Only a press on the pad aims and fires: holding a button fires nothing.
  const CustomInput* pad = scene().Get(input);
  if (pad && !pad->IsPressed()) return;
  Node* aimNode = scene().Get(aim);
  const RectNode* marker = scene().Get(aimRect2);
  if (aimNode && marker) aimNode->SetPosition(marker->node().Position());
  startVector = Vec3(pointer.Position(), 0.0f);
  LookAtAim();
  FireTimer();
}

// Pushes the marker against the pointer's motion at a steady speed, and shows a second
// marker over where the aim point falls on screen. It fires like the frame's step, but a
// release clears the timer, so every fresh press fires at once.
void CannonController::TargetUi() {
  const Input& pointer = Input::Of(scene());
  const Vec2 at = pointer.Position();
  if (pointer.Pressed()) startVector = Vec3(at, 0.0f);
  if (pointer.Held()) {
    const Vec2 d = NormalizedOrZero(Vec2(startVector) - at);
    const float dt = scene().time().DeltaTime();
    RectNode* marker = scene().Get(aimRect2);
    if (marker) {
      // The UI keeps a marker's local x and y at its pivot, so the move goes through the
      // anchored position (the two move alike); z is ours to set.
      marker->SetAnchoredPosition(marker->AnchoredPosition() + d * rectSpeed * dt);
      Node& m = marker->node();
      const Vec3 local = m.LocalPosition();
      m.SetLocalPosition({local.x, local.y, 0.0f});
    }
    Node* aimNode = scene().Get(aim);
    if (aimNode && marker) aimNode->SetPosition(marker->node().Position());
    startVector = Vec3(at, 0.0f);
    LookAtAim();
    RectNode* overlay = scene().Get(aimRect);
    const Camera* camera = Camera::Main(scene());
    if (overlay && aimNode && camera) {
      const Screen& screen = Screen::Of(scene());
      overlay->SetPosition(
          camera->WorldToScreenPoint(aimNode->Position(), screen.width, screen.height));
    }
    FireTimer();
  }
  if (pointer.Released()) curFireTime = 0.0f;
}

// Turns the barrel by the drag itself, like a trackball: a whole pixel or more of movement in
// a frame turns at the full rate, less than that turns proportionally slower.
void CannonController::RotateAim() {
  if (!isListening) return;
  const Input& pointer = Input::Of(scene());
  const Vec2 at = pointer.Position();
  if (pointer.Pressed()) startVector = Vec3(at, 0.0f);
  if (pointer.Held()) {
    Vec2 d = Vec2(startVector) - at;
    if (glm::length(d) > 1.0f) d = glm::normalize(d);
    const float k = scene().time().DeltaTime() * rotspeed;
    node().SetRotation(node().Rotation() * Euler(d.y * k, -d.x * k, 0.0f));
    startVector = Vec3(at, 0.0f);
    FireTimer();
  }
  if (pointer.Released()) curFireTime = 0.0f;
}

void CannonController::LookAtAim() {
  if (const Node* aimNode = scene().Get(aim)) node().LookAt(aimNode->Position(), kVec3Up);
}

// At most one shot a frame; the countdown only runs on frames that get here.
void CannonController::FireTimer() {
  if (curFireTime <= 0.0f) {
    Shoot();
    curFireTime = fireRate;
  }
  curFireTime -= scene().time().DeltaTime();
}

}  // namespace ink
