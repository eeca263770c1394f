#include "game/game_components.h"

#include "game/squad/player_unit.h"
#include "game/walls/finish.h"
#include "game/walls/wall.h"
#include "game/walls/wall_way_point.h"
#include "platform/content/component_registry.h"

namespace ink {

void RegisterGameComponents(ComponentRegistry& registry) {
  registry.Register<PlayerUnit>();
  registry.Register<Wall>();
  registry.Register<WallWayPoint>();
  registry.Register<Finish>();
}

}  // namespace ink
