// What the level hands down to its walls, their waypoints and the armies waiting there: the
// wall's starting colour, the level colour, the squad or the solo runner, the manager's hook for
// enemies that appear, and the finish.
#pragma once

#include <functional>
#include <vector>

#include "game/core/route_runner.h"
#include "game/core/types.h"
#include "platform/scene/handles.h"

namespace ink {

class Enemy;
class Finish;

using ArmyAppearCallback = std::function<void(const std::vector<Ref<Enemy>>&)>;

struct SessionInfo {
  ColorInfo colorLevelState;  // the wall's starting colour; none in the manager's record
  ColorInfo dissolveState;    // the level colour; none in the manager's record
  Ref<RouteRunner> player;
  ArmyAppearCallback onArmyAppear;
  Ref<Finish> finish;  // none in the manager's record

  SessionInfo() = default;
  SessionInfo(ColorInfo colorLevelState, ColorInfo dissolveState, Ref<RouteRunner> player,
              ArmyAppearCallback onArmyAppear, Ref<Finish> finish)
      : colorLevelState(std::move(colorLevelState)),
        dissolveState(std::move(dissolveState)),
        player(player),
        onArmyAppear(std::move(onArmyAppear)),
        finish(finish) {}
};

}  // namespace ink
