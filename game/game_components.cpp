#include "game/game_components.h"

namespace ink {

void RegisterGameComponents(ComponentRegistry& /*registry*/) {
  // The game's component types register here as they are written.
}

}  // namespace ink
