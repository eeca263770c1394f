/*
 * Awake records the node's scale, OnEnable returns to it with the age at zero, and Update
 * multiplies it by a raised cosine of the age. Each frame starts from the recorded scale, so
 * factors never compound.
 */
#include "game/camera/scale_pulse.h"

#include <cmath>
#include <numbers>

#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void ScalePulse::Fields(FieldVisitor& v) {
  v("amplitude", amplitude, FieldRange{0, 10});
  v("frequency", frequency, FieldRange{0, 100});
}

float ScalePulse::FactorAt(float age) const {
  // At frequency 3 the wave is 0 at age 0 and 1 after a sixth of a second, where the default
  // factor peaks at 1.35.
  float wave = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * frequency * age);
  return 1.0f + amplitude * wave;
}

void ScalePulse::Awake() {
  baseScale_ = node().LocalScale();
}

void ScalePulse::OnEnable() {
  age_ = 0.0f;
  node().SetLocalScale(baseScale_);
}

void ScalePulse::Update() {
  age_ += scene().time().DeltaTime();
  node().SetLocalScale(baseScale_ * FactorAt(age_));
}

}  // namespace ink
