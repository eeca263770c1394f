/*
 * Each Update sets the node's position from a sine of the fixed-step clock and keeps no phase of
 * its own, so nodes with equal fields move in step.
 */
#include "game/camera/simple_oscillator.h"

#include <cmath>

#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void SimpleOscillator::Fields(FieldVisitor& v) {
  v("startPosition", startPosition);
  v("endPosition", endPosition);
  v("speed", speed);
}

Vec3 SimpleOscillator::PositionAt(double fixedTime) const {
  // At time 0 t is 0.5, halfway between the two positions.
  float t = (std::sin(float(fixedTime) * speed) + 1.0f) * 0.5f;
  return startPosition + (endPosition - startPosition) * t;
}

void SimpleOscillator::Update() {
  node().SetPosition(PositionAt(scene().time().FixedTime()));
}

}  // namespace ink
