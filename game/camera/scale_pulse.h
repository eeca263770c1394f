// Makes a marker throb: while its node is shown, the scale swings between its own and a
// larger one, starting from its own each time the marker appears.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

class ScalePulse : public Component {
  INK_COMPONENT(ScalePulse)
 public:
  float amplitude = 0.35f;  // the largest scale, as a fraction over the node's own
  float frequency = 3.0f;   // throbs a second

  void Fields(FieldVisitor& v) override;

  // The scale factor `age` seconds after the marker appeared: 1 at 0, at most 1 + amplitude.
  float FactorAt(float age) const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  Vec3 baseScale_{1.0f};
  float age_ = 0.0f;
};

}  // namespace ink
