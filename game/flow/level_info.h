// What a level's Init hands back to the manager: its walls in route order and every squad
// character it holds. Both are the level's own lists, not copies.
#pragma once

#include <vector>

#include "game/squad/player_unit.h"
#include "game/walls/wall.h"

namespace ink {

struct LevelInfo {
  std::vector<Ref<Wall>> walls;
  std::vector<Ref<PlayerUnit>> units;

  LevelInfo() = default;
  LevelInfo(std::vector<Ref<Wall>> walls, std::vector<Ref<PlayerUnit>> units)
      : walls(std::move(walls)), units(std::move(units)) {}
};

}  // namespace ink
