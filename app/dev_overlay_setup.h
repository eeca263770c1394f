// The developer overlay as the game sets it up: over the session's renderer, with the run's
// controls (restart, a jump to a level, the bot) and the game's own world views (the ground's
// paint grid, the route's stops, the walls and their countdown). Game code never sees it.
#pragma once

#include "platform/services/result.h"

struct SDL_Window;

namespace ink {

class DevOverlay;
class Graphics;
class Session;

// The overlay's views of the game, and those of the engine, on at the start.
inline constexpr const char* kOverlayViewsOn[] = {"paint grid", "navmesh"};

// `window` null: off-screen, for screenshots. The overlay starts hidden.
Result<DevOverlay*> AttachDevOverlay(Session& session, Graphics& graphics, SDL_Window* window);

}  // namespace ink
