// What a level's Init hands back to the manager: its walls in route order and every squad
// character it holds. These are copies of the level's lists, taken at Init: the lists change
// only while a level is authored, never in play, and a copy of handles cannot dangle when the
// level is destroyed.
#pragma once

#include <vector>

#include "game/squad/player_unit.h"
#include "game/walls/wall.h"
#include "platform/content/fields.h"

namespace ink {

struct LevelInfo {
  std::vector<Ref<Wall>> walls;
  std::vector<Ref<PlayerUnit>> units;

  LevelInfo() = default;
  LevelInfo(std::vector<Ref<Wall>> walls, std::vector<Ref<PlayerUnit>> units)
      : walls(std::move(walls)), units(std::move(units)) {}

  void Fields(FieldVisitor& v) {
    v("walls", walls);
    v("units", units);
  }
};

}  // namespace ink
