// A one-off pixelate-out-and-in over a pixelation post, for a change of scene such as a new
// level: the cell size grows from where it rests to `peakCellSize` and back over `duration`
// seconds of real time, as a routine. Event lists call "Play"; a second Play starts over.
#pragma once

#include "game/camera/pixelation_post.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"

namespace ink {

class PixelationTransition : public Component {
  INK_COMPONENT(PixelationTransition)
 public:
  Ref<PixelationPost> pixelCam;
  float peakCellSize = 4.0f;  // as PixelationPost::_cellSize
  float duration = 0.6f;      // seconds, unscaled

  void Fields(FieldVisitor& v) override;
  // "Play".
  std::span<const ComponentAction> Actions() const override;

  void Play();
  bool Playing() const { return playing_; }
  // The cell size `t` seconds into a play that started from `rest`.
  float CellSizeAt(float t, float rest) const;

 protected:
  void OnDisable() override;

 private:
  Routine Pulse(float rest);

  float rest_ = 0.0f;
  bool playing_ = false;
};

}  // namespace ink
