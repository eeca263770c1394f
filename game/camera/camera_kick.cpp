/*
 * Kick stores a unit direction, resets the age and writes the first offset, then LateUpdate writes
 * the offset for the current age each frame until the duration is used up and the offset returns
 * to zero. The camera's drawOffset is set outright, not added to, so while a kick runs it replaces
 * whatever else was written there.
 */
#include "game/camera/camera_kick.h"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void CameraKick::Fields(FieldVisitor& v) {
  v("strength", strength, FieldRange{0, 10});
  v("duration", duration, FieldRange{0, 10});
  v("frequency", frequency, FieldRange{0, 100});
}

void CameraKick::Kick(Vec3 direction) {
  float length = glm::length(direction);
  direction_ = length > 1e-6f ? direction / length : node().Forward();
  age_ = 0.0f;
  kicking_ = true;
  // At once, in case this frame's late step has already run: the hit shows on its own frame.
  if (Camera* camera = node().GetComponent<Camera>())
    camera->drawOffset = OffsetAt(direction_, 0.0f);
}

Vec3 CameraKick::OffsetAt(Vec3 direction, float age) const {
  // The negated comparison also turns away a NaN age, and a zero duration never reaches the
  // division below.
  if (!(age < duration) || age < 0.0f) return Vec3(0.0f);
  // With the defaults, at age 0.11 left is 0.5, so the swing reaches at most 0.12 * 0.25 = 0.03.
  float left = 1.0f - age / duration;
  float swing = std::cos(2.0f * std::numbers::pi_v<float> * frequency * age);
  return direction * (strength * left * left * swing);
}

CameraKick* CameraKick::OfMainCamera(Scene& scene) {
  Camera* camera = Camera::Main(scene);
  return camera ? camera->node().GetComponent<CameraKick>() : nullptr;
}

void CameraKick::LateUpdate() {
  if (!kicking_) return;
  Camera* camera = node().GetComponent<Camera>();
  if (!camera) return;
  camera->drawOffset = OffsetAt(direction_, age_);
  // The age grows after the offset is written, so the first late step still draws the full swing
  // of age 0.
  age_ += scene().time().DeltaTime();
  if (age_ >= duration) kicking_ = false;
  if (!kicking_) camera->drawOffset = Vec3(0.0f);
}

void CameraKick::OnDisable() {
  kicking_ = false;
  if (Camera* camera = node().GetComponent<Camera>()) camera->drawOffset = Vec3(0.0f);
}

}  // namespace ink
