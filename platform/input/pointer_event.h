// One change of the primary pointer, in window pixels with the origin at the bottom left, and
// the interface of whatever produces them over time (a script for headless runs).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/math.h"

namespace ink {

enum class PointerPhase : int32_t { Down = 0, Move = 1, Up = 2 };

struct PointerEvent {
  PointerPhase phase = PointerPhase::Move;
  Vec2 position{0.0f};
  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// Polled by Input at the start of each frame with the run's real time in seconds; appends the
// events that are due, in order.
class PointerSource {
 public:
  virtual ~PointerSource() = default;
  virtual void Poll(double now, std::vector<PointerEvent>& out) = 0;
};

}  // namespace ink
