// Moves its node to and fro between two world positions on the fixed-step clock: bobbing
// and swaying decoration.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

class SimpleOscillator : public Component {
  INK_COMPONENT(SimpleOscillator)
 public:
  Vec3 startPosition{0.0f};
  Vec3 endPosition{0.0f};
  float speed = 0.0f;  // radians a second of the sine

  void Fields(FieldVisitor& v) override;

  // startPosition + (endPosition - startPosition) * (sin(T * speed) + 1) / 2.
  Vec3 PositionAt(double fixedTime) const;

 protected:
  void Update() override;
};

}  // namespace ink
