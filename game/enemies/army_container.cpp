/*
 * Passes level start, arrival and restart on to the groups of one stop, and switches its own node
 * to match: off in Init and Reset, on in AppearArmy.
 */
#include "game/enemies/army_container.h"

#include "game/squad/player_squad.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void ArmyContainer::Fields(FieldVisitor& v) {
  v("army", army);
  // Set by Init at each level start, so it is written out but not taken from content.
  if (!v.IsReading()) v("target", target);
}

template <class Call>
void ArmyContainer::ForEach(Call call) const {
  for (Ref<Army> ref : army) {
    if (Army* group = scene().Get(ref)) call(*group);
  }
}

void ArmyContainer::Init(Ref<RouteRunner> target_, const ColorInfo& info, Ref<Finish> finish) {
  target = target_;
  node().SetActive(false);
  ForEach([&](Army& group) { group.Init(target_, info, finish); });
}

void ArmyContainer::StartMove() {
  AppearArmy();
}

void ArmyContainer::AppearArmy() {
  // Shown first: a soldier's agent joins the crowd only while its node is active.
  node().SetActive(true);
  ForEach([](Army& group) { group.StartMoveArmy(); });
}

std::vector<Ref<Enemy>> ArmyContainer::GetAllEnemies() const {
  std::vector<Ref<Enemy>> all;
  ForEach([&](Army& group) { all.insert(all.end(), group.enemies.begin(), group.enemies.end()); });
  return all;
}

void ArmyContainer::Reset() {
  // Soldiers are put back before the node goes off, the reverse of AppearArmy, which shows the
  // node first.
  ForEach([](Army& group) { group.Reset(); });
  node().SetActive(false);
}

void ArmyContainer::SetLookRotation() {
  ForEach([](Army& group) { group.SetLookRotation(); });
}

int32_t ArmyContainer::GetEnemyCount() const {
  int32_t count = 0;
  // Counts list entries without resolving them, so the dead count too: groups of 3 and 4 give 7.
  ForEach([&](Army& group) { count += int32_t(group.enemies.size()); });
  return count;
}

void ArmyContainer::GetAllArmies() {
  std::vector<Army*> found;
  node().GetComponentsInChildren(found, true);
  army.clear();
  for (Army* group : found) army.push_back(Scene::RefTo(*group));
}

}  // namespace ink
