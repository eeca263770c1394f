// Whoever runs the level's route for the player: the squad, or the single runner of a solo
// level. The pieces that only need "the player" reach either through this: the cut-scene
// reports the loss and brings the run down, the armies keep it as their target, the camera
// follows its node and the progress bar measures it, the level binds its characters to it.
#pragma once

#include <cstddef>
#include <string_view>

#include "game/core/types.h"
#include "platform/scene/handles.h"

namespace ink {

class PlayerUnit;

// Implemented beside Component by the squad and the runner; a Ref<RouteRunner> names either.
class RouteRunner {
 public:
  // What a reference of this kind accepts, for load errors.
  static constexpr std::string_view kTypeName = "PlayerSquad or RunningPlayer";

  virtual ~RouteRunner() = default;

  // The node that runs the route.
  virtual NodeRef RunnerNode() const = 0;
  // Runs on after the current stop's delay.
  virtual void CheckToRun() = 0;
  // Reports an outcome to the level.
  virtual void SetDieType(WinType winType) = 0;
  // The end of the detection cut-scene: the blast, then everyone on the run falls, pushed up.
  virtual void DieAllSquad() = 0;
  // The handler the level gives each of its characters.
  virtual void UnitActionCallback(PlayerUnit& unit, UnitActionState actionState) = 0;
  // The place of the level's character `index`; null when there is none for it.
  virtual NodeRef UnitSlot(size_t index) const = 0;
};

}  // namespace ink
