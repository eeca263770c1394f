/*
 * Reduces SDL's finger events to a single pointer and queues them on the scene's Input. Translate
 * locks on to one finger from its down to its up, while Feed supplies the screen size it scales
 * by. The held state lives in SdlPointer, so events must reach the same object in order.
 */
#include "platform/input/sdl_pointer.h"

#include <SDL.h>

#include <algorithm>

#include "platform/input/input.h"
#include "platform/render/screen.h"

namespace ink {

void ConfigureSdlPointerHints() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
}

std::optional<PointerEvent> SdlPointer::Translate(const SDL_Event& event, int width, int height) {
  if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST || !down_) return std::nullopt;
    // With down_ cleared, the finger's own later up is no longer primary and is dropped, so the
    // release is not sent twice.
    down_ = false;
    return PointerEvent{PointerPhase::Up, last_};
  }
  if (event.type != SDL_FINGERDOWN && event.type != SDL_FINGERMOTION &&
      event.type != SDL_FINGERUP) {
    return std::nullopt;
  }
  // The y axis is flipped below: in a 400 x 800 window, a finger at (0.25, 0.1) lands on pixel
  // (100, 720).
  const SDL_TouchFingerEvent& finger = event.tfinger;
  bool primary = down_ && finger.touchId == touchId_ && finger.fingerId == fingerId_;
  // Finger coordinates run 0..1 from the top left of the window.
  Vec2 position{std::clamp(finger.x, 0.0f, 1.0f) * float(width),
                (1.0f - std::clamp(finger.y, 0.0f, 1.0f)) * float(height)};
  switch (event.type) {
    case SDL_FINGERDOWN:
      if (down_) return std::nullopt;
      down_ = true;
      touchId_ = finger.touchId;
      fingerId_ = finger.fingerId;
      last_ = position;
      return PointerEvent{PointerPhase::Down, position};
    case SDL_FINGERMOTION:
      if (!primary) return std::nullopt;
      last_ = position;
      return PointerEvent{PointerPhase::Move, position};
    default:
      if (!primary) return std::nullopt;
      down_ = false;
      last_ = position;
      return PointerEvent{PointerPhase::Up, position};
  }
}

void SdlPointer::Feed(const SDL_Event& event, Scene& scene) {
  const Screen& screen = Screen::Of(scene);
  if (auto pointer = Translate(event, screen.width, screen.height)) {
    Input::Of(scene).Push(*pointer);
  }
}

}  // namespace ink
