#include "game/camera/pixelation_transition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/content/fields.h"
#include "platform/scene/scene.h"

namespace ink {

void PixelationTransition::Fields(FieldVisitor& v) {
  v("pixelCam", pixelCam);
  v("peakCellSize", peakCellSize, FieldRange{0.0001, 100});
  v("duration", duration, FieldRange{0.01, 60});
  if (!v.IsReading()) {
    bool playing = Playing();
    v("playing", playing);
  }
}

std::span<const ComponentAction> PixelationTransition::Actions() const {
  static constexpr ComponentAction kActions[] = {
      {"Play", [](Component& self, int32_t) { static_cast<PixelationTransition&>(self).Play(); }},
  };
  return kActions;
}

void PixelationTransition::Play() {
  PixelationPost* post = scene().Get(pixelCam);
  if (!post || !IsLive()) return;
  // A play that interrupts another starts from where that one rests, not from its peak.
  if (!playing_) rest_ = post->_cellSize;
  StopRoutines();
  playing_ = true;
  StartRoutine(Pulse(rest_));
}

// Out and back in along half a sine: quick to leave the rest and quick to come back to it.
float PixelationTransition::CellSizeAt(float t, float rest) const {
  float phase = std::clamp(t / duration, 0.0f, 1.0f);
  return rest + (peakCellSize - rest) * std::sin(phase * std::numbers::pi_v<float>);
}

// Cut short: the cell size goes back to its rest at once.
void PixelationTransition::OnDisable() {
  if (!playing_) return;
  playing_ = false;
  if (PixelationPost* post = scene().Get(pixelCam)) post->_cellSize = rest_;
}

Routine PixelationTransition::Pulse(float rest) {
  const Time& time = scene().time();
  const double start = time.UnscaledTime();
  for (;;) {
    auto t = float(time.UnscaledTime() - start);
    PixelationPost* post = scene().Get(pixelCam);
    if (!post || t >= duration) {
      if (post) post->_cellSize = rest;
      playing_ = false;
      co_return;
    }
    post->_cellSize = CellSizeAt(t, rest);
    co_await NextFrame();
  }
}

}  // namespace ink
