/*
 * Passes each group-wide call on to the soldiers in list order through one helper, keeping no
 * state beyond the list itself.
 */
#include "game/enemies/army.h"

#include "platform/scene/scene.h"

namespace ink {

void Army::Fields(FieldVisitor& v) {
  v("enemies", enemies);
}

template <class Call>
void Army::ForEach(Call call) {
  // Soldiers are looked up afresh on each call; an entry that resolves to nothing is skipped.
  for (Ref<Enemy> ref : enemies) {
    if (Enemy* enemy = scene().Get(ref)) call(*enemy);
  }
}

void Army::Init(Ref<RouteRunner> target, const ColorInfo& info, Ref<Finish> finish) {
  ForEach([&](Enemy& enemy) { enemy.Init(target, info, finish); });
}

void Army::SetLookRotation() {
  ForEach([](Enemy& enemy) { enemy.SetLookRotation(); });
}

void Army::Reset() {
  ForEach([](Enemy& enemy) { enemy.Reset(); });
}

void Army::StartMoveArmy() {
  ForEach([](Enemy& enemy) { enemy.StartMove(); });
}

}  // namespace ink
