// A seeded random finger for soak runs (`--random-pointer`): it taps, drags and holds all
// over the screen, and taps the buttons it can see (outcome panels, the level picker, any
// other), so that a long run meets every part of the interface in orders no test wrote down.
// The same seed gives the same finger, and so the same run.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/input/pointer_event.h"
#include "platform/scene/scene.h"
#include "platform/services/random.h"

namespace ink {

class RandomFinger final : public PointerSource {
 public:
  RandomFinger(Scene& scene, uint64_t seed) : scene_(scene), random_(seed) {}

  void Poll(double now, std::vector<PointerEvent>& out) override;

 private:
  void Begin(double now, std::vector<PointerEvent>& out);
  void Move(double now, std::vector<PointerEvent>& out);
  Vec2 AnyPoint();
  // Somewhere on a button that is live and on screen, picked at random; null without one.
  std::optional<Vec2> OnAButton();

  Scene& scene_;
  Random random_;
  bool held_ = false;
  Vec2 at_{0.0f};
  Vec2 velocity_{0.0f};  // pixels a second while a drag lasts
  double until_ = 0.0;   // the end of the gesture under way, or of the pause before the next
  double last_ = 0.0;    // the previous poll
};

}  // namespace ink
