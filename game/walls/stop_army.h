// The enemy groups that a stop of the route releases when the squad arrives there. The stop
// knows them only through this: the enemies run for the route's finish, so they sit above the
// route and the route must not include them. The enemies' ArmyContainer is the one kind.
#pragma once

#include <string_view>
#include <vector>

#include "game/core/route_runner.h"
#include "game/core/types.h"
#include "platform/scene/component.h"
#include "platform/scene/handles.h"

namespace ink {

class Enemy;
class Finish;

class StopArmy : public Component {
 public:
  // Content names a stop's army by the one component type that fills the role, and so do
  // the load errors of a wrong reference.
  static constexpr std::string_view kTypeName = "ArmyContainer";

  // At every level start, by the owning stop: the squad to chase, the level colour and the
  // finish to run for.
  virtual void Init(Ref<RouteRunner> target, const ColorInfo& info, Ref<Finish> finish) = 0;
  // The squad has reached the owning stop.
  virtual void StartMove() = 0;
  // Every soldier of every group, in order, the dead included.
  virtual std::vector<Ref<Enemy>> GetAllEnemies() const = 0;
  // On a restart.
  virtual void Reset() = 0;
};

}  // namespace ink
