#include "game/walls/wall_way_point.h"

#include "game/walls/wall.h"

namespace ink {

void WallWayPoint::Fields(FieldVisitor& v) {
  if (!v.IsReading()) v("isFinish", isFinish);
  v("timedelayTime", timedelayTime, FieldRange{0, 3600});
  if (!v.IsReading()) {
    v("index", index);
    v("isSingle", isSingle);
    v("wall", wall);
  }
}

void WallWayPoint::Init(int32_t index_, bool isSingle_, const SessionInfo& info, Ref<Wall> wall_) {
  wall = wall_;
  index = index_;
  isSingle = isSingle_;
  onArmyAppear = info.onArmyAppear;
}

// A stop without an enemy army releases nothing.
void WallWayPoint::OnWayPointCome() {}

void WallWayPoint::Reset() {}

}  // namespace ink
