// Spins its node at a constant speed about one of its own axes: turning decoration.
#pragma once

#include "platform/content/fields.h"
#include "platform/scene/component.h"

namespace ink {

class Rotate : public Component {
  INK_COMPONENT(Rotate)
 public:
  enum class axis : int32_t { x = 0, y = 1, z = 2 };

  float _speed = 45.0f;  // degrees a second
  axis rotationAxis = axis::y;

  void Fields(FieldVisitor& v) override;

 protected:
  void Update() override;
};

template <>
struct EnumNames<Rotate::axis> {
  static constexpr std::string_view names[] = {"x", "y", "z"};
};

}  // namespace ink
