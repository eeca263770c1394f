/*
 * Records a stop's place in its wall and turns the squad's arrival into the release of an optional
 * enemy army. Init comes first: it gives the army its target and finish, and stores the callback
 * that OnWayPointCome uses.
 */
#include "game/walls/wall_way_point.h"

#include "game/walls/wall.h"
#include "platform/scene/scene.h"

namespace ink {

void WallWayPoint::Fields(FieldVisitor& v) {
  if (!v.IsReading()) v("isFinish", isFinish);
  v("timedelayTime", timedelayTime, FieldRange{0, 3600});
  if (!v.IsReading()) {
    v("index", index);
    v("isSingle", isSingle);
  }
  v("army", army);
  if (!v.IsReading()) v("wall", wall);
}

void WallWayPoint::Init(int32_t index_, bool isSingle_, const SessionInfo& info, Ref<Wall> wall_) {
  wall = wall_;
  index = index_;
  isSingle = isSingle_;
  onArmyAppear = info.onArmyAppear;
  if (StopArmy* container = scene().Get(army)) {
    container->Init(info.player, info.dissolveState, info.finish);
  }
}

// A stop without an enemy army releases nothing.
void WallWayPoint::OnWayPointCome() {
  StopArmy* container = scene().Get(army);
  if (!container) return;
  container->StartMove();
  // Called after StartMove, so the listener receives the enemies of an army already told to move.
  if (onArmyAppear) onArmyAppear(container->GetAllEnemies());
}

void WallWayPoint::Reset() {
  if (StopArmy* container = scene().Get(army)) container->Reset();
}

}  // namespace ink
