// One group of enemy soldiers waiting at a stop of the route. It only hands each call on to
// its soldiers, in list order.
#pragma once

#include <vector>

#include "game/enemies/enemy.h"
#include "platform/scene/component.h"

namespace ink {

class Army : public Component {
  INK_COMPONENT(Army)
 public:
  std::vector<Ref<Enemy>> enemies;

  void Fields(FieldVisitor& v) override;

  void Init(Ref<RouteRunner> target, const ColorInfo& info, Ref<Finish> finish);
  void SetLookRotation();
  void Reset();
  void StartMoveArmy();

 private:
  template <class Call>
  void ForEach(Call call);
};

}  // namespace ink
