// The enemy groups of one stop of the route. Hidden from level start until the squad
// reaches the stop; then it shows itself and sends every soldier running for the finish.
// The groups and soldiers sit beneath its node, so hiding it stops them all.
#pragma once

#include <vector>

#include "game/enemies/army.h"
#include "game/walls/stop_army.h"

namespace ink {

class ArmyContainer : public StopArmy {
  INK_COMPONENT(ArmyContainer)
 public:
  std::vector<Ref<Army>> army;
  Ref<RouteRunner> target;

  void Fields(FieldVisitor& v) override;

  // At every level start, by the owning stop: hides the container and readies its soldiers.
  void Init(Ref<RouteRunner> target, const ColorInfo& info, Ref<Finish> finish) override;
  // The squad has reached the owning stop.
  void StartMove() override;
  void AppearArmy();
  // Every soldier of every group, in order, the dead included; a new list on every call.
  std::vector<Ref<Enemy>> GetAllEnemies() const override;
  // On a restart: soldiers back where they started, container hidden.
  void Reset() override;

  // Authoring helpers; the level flow does not use them.
  void SetLookRotation();
  int32_t GetEnemyCount() const;
  // Rebuilds `army` from the groups on this node and beneath it, hidden ones included.
  void GetAllArmies();

 private:
  template <class Call>
  void ForEach(Call call) const;
};

}  // namespace ink
