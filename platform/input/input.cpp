/*
 * Gathers pushed and polled pointer events once per frame and folds them, in order, into the
 * pressed, held and released flags. Of these flags only held_ survives into the next frame.
 */
#include "platform/input/input.h"

#include <memory>

namespace ink {

Input& Input::Of(Scene& scene) {
  if (Input* input = scene.module<Input>()) return *input;
  return scene.AddModule(std::make_unique<Input>(scene));
}

void Input::BeginFrame() {
  pressed_ = released_ = false;
  frameEvents_.clear();
  if (source_) source_->Poll(scene_.time().RealTime(), pending_);
  for (const PointerEvent& event : pending_) Apply(event);
  pending_.clear();
}

void Input::Apply(PointerEvent event) {
  switch (event.phase) {
    case PointerPhase::Down:
      if (held_) {
        event.phase = PointerPhase::Move;
      } else {
        pressed_ = held_ = true;
      }
      break;
    case PointerPhase::Up:
      // Returning here leaves position_ alone too, so a stray up cannot move the pointer.
      if (!held_) return;
      held_ = false;
      released_ = true;
      break;
    case PointerPhase::Move:
      break;
  }
  position_ = event.position;
  frameEvents_.push_back(event);
}

}  // namespace ink
