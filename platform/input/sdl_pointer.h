// The primary pointer from SDL: the app's event loop hands every SDL_Event here. Only finger
// events are read. With the hints below, SDL turns the mouse's first button into a finger on
// desktop and stops turning touches into mouse events, so one path serves both and a touch
// never arrives twice.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/input/pointer_event.h"

union SDL_Event;

namespace ink {

class Scene;

// Call before SDL_Init.
void ConfigureSdlPointerHints();

class SdlPointer {
 public:
  // The pointer event an SDL event means for a window of width x height pixels, or nothing.
  // The first finger down while none is held becomes the primary one; other fingers are
  // ignored until it lifts. Losing the window's focus lifts a held pointer where it was, so
  // a release outside the window never leaves it stuck down.
  std::optional<PointerEvent> Translate(const SDL_Event& event, int width, int height);

  // Translates against the scene's screen size and queues the result on its Input.
  void Feed(const SDL_Event& event, Scene& scene);

 private:
  bool down_ = false;
  int64_t touchId_ = 0;
  int64_t fingerId_ = 0;
  Vec2 last_{0.0f};
};

}  // namespace ink
