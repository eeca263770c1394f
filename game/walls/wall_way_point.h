// A stop of the route behind a cover wall. The squad waits here `timedelayTime` seconds;
// `index` 0 is where it starts relying on the wall's cover. A stop may hold enemy groups
// that appear when the squad arrives.
#pragma once

#include "game/core/session_info.h"
#include "game/walls/stop_army.h"
#include "platform/scene/component.h"

namespace ink {

class Wall;

class WallWayPoint : public Component {
  INK_COMPONENT(WallWayPoint)
 public:
  bool isFinish = false;  // only the level's Finish
  float timedelayTime = 0.0f;
  int32_t index = 0;      // position in the owning wall's stops
  bool isSingle = false;  // the owning wall has this one stop only
  Ref<StopArmy> army;     // optional: the enemies released here
  ArmyAppearCallback onArmyAppear;
  Ref<Wall> wall;

  void Fields(FieldVisitor& v) override;

  // The squad has arrived here.
  virtual void OnWayPointCome();
  virtual void Reset();
  // By the owning wall's Init, once per level start.
  virtual void Init(int32_t index, bool isSingle, const SessionInfo& info, Ref<Wall> wall);
};

}  // namespace ink
