/*
 * Sets a level up for play, hands out the stops of its route one by one and puts it back for a
 * restart. Init draws wall colours and wires the finish, walls and characters together. The pair
 * curWallIndex and curWallWaypoint is the route's cursor: Init and Reset rewind it,
 * GetNextWallWaypoint advances it and GetCurWallInfo reads the wall it stands at. The collecting
 * methods near the end rebuild the lists from the nodes below the level.
 */
#include "game/flow/level.h"

#include <algorithm>

#include "game/walls/wall.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"
#include "platform/services/random.h"

namespace ink {

void Level::Fields(FieldVisitor& v) {
  v("walls", walls);
  v("LevelState", LevelState);
  v("playerStartPose", playerStartPose);
  v("FinishPoint", FinishPoint);
  if (!v.IsReading()) {
    v("curWallIndex", curWallIndex);
    v("curWallWaypoint", curWallWaypoint);
  }
  v("Ground", Ground);
  v("surface", surface);
  v("data", data);
  v("inkFloors", inkFloors);
  v("units", units);
  v("onLevelStartMoveEvents", onLevelStartMoveEvents);
  v("levelEnv", levelEnv);
  v("runner", runner);
  v("tutorialText", tutorialText);
}

LevelInfo Level::Init(const std::vector<int32_t>& randState, const Palette& infoCollection,
                      const SessionInfo& info, std::function<void()> onEnemyFinish) {
  Scene& s = scene();
  if (LevelEnvironment* env = s.Get(levelEnv)) env->Reset();
  if (NavSurface* nav = s.Get(surface)) nav->SetData(data);
  curWallIndex = 0;
  // One before the first stop, so the first GetNextWallWaypoint steps to stop 0 of wall 0.
  curWallWaypoint = -1;

  // A colour missing from the palette is a content fault the validator reports.
  static const ColorInfo kNone;
  auto entry = [&](ColorState key) -> const ColorInfo& {
    const ColorInfo* found = FindColor(infoCollection, key);
    return found ? *found : kNone;
  };
  const ColorInfo& levelColor = entry(LevelState);
  if (Finish* finish = s.Get(FinishPoint)) {
    finish->Init(std::move(onEnemyFinish), levelColor);
    finish->isFinish = true;
  }
  for (Ref<MeshRenderer> ground : Ground) {
    if (MeshRenderer* r = s.Get(ground)) r->SetSharedMaterial(0, levelColor.groundMaterial);
  }
  for (Ref<Wall> ref : walls) {
    Wall* wall = s.Get(ref);
    if (!wall || randState.empty()) continue;
    // Each wall draws on its own, so neighbours can share a colour, and a colour listed twice in
    // randState fills two of the draw's places.
    int r = s.random().Range(0, int(randState.size()));
    SessionInfo wallInfo(entry(ColorState(randState[size_t(r)])), levelColor, info.player,
                         info.onArmyAppear, FinishPoint);
    wall->Init(wallInfo);
  }
  RouteRunner* runner = s.Get(info.player);
  // The index stays the place in units even when an entry is skipped, so a gap does not move later
  // characters to other slots.
  for (size_t i = 0; i < units.size(); ++i) {
    PlayerUnit* unit = s.Get(units[i]);
    if (!unit) continue;
    UnitActionCallback onUnitAction;
    NodeRef slot;
    if (runner) {
      // Captures the reference, not the pointer, so a report after the runner is gone does
      // nothing.
      onUnitAction = [player = info.player, &s](PlayerUnit& u, UnitActionState action) {
        if (RouteRunner* p = s.Get(player)) p->UnitActionCallback(u, action);
      };
      slot = runner->UnitSlot(i);
    }
    unit->Init(std::move(onUnitAction), slot, levelColor);
  }
  return LevelInfo(walls, units);
}

void Level::Reset() {
  Scene& s = scene();
  if (LevelEnvironment* env = s.Get(levelEnv)) env->Reset();
  if (Finish* finish = s.Get(FinishPoint)) finish->Reset();
  curWallIndex = 0;
  curWallWaypoint = -1;
  for (Ref<Wall> ref : walls) {
    if (Wall* wall = s.Get(ref)) wall->Reset();
  }
}

// With walls of 2 and 1 stops, successive calls after Init give wall 0 stop 0, wall 0 stop 1, wall
// 1 stop 0, then the finish.
Ref<WallWayPoint> Level::GetNextWallWaypoint() {
  if (walls.empty()) return FinishPoint;
  Scene& s = scene();
  Wall* w = s.Get(walls[size_t(curWallIndex)]);
  int32_t count = w ? int32_t(w->nodes.size()) : 0;
  if (curWallWaypoint < count - 1) {
    ++curWallWaypoint;
    s.log().Info("level", "NEXT WP");
  } else {
    s.log().Info("level", "NExtWall0");
    // The index grows before an empty or missing wall is skipped by recursion, so the recursion
    // ends at the finish at the latest.
    ++curWallIndex;
    curWallWaypoint = 0;
    if (curWallIndex >= int32_t(walls.size())) return FinishPoint;
    s.log().Info("level", "NExtWall1");
    w = s.Get(walls[size_t(curWallIndex)]);
  }
  // A wall without stops is a content fault the validator reports; here the route skips on.
  if (!w || curWallWaypoint >= int32_t(w->nodes.size())) return GetNextWallWaypoint();
  return w->nodes[size_t(curWallWaypoint)];
}

ColorState Level::GetCurWallInfo() const {
  if (curWallIndex < 0 || size_t(curWallIndex) >= walls.size()) return ColorState::NONE;
  const Wall* wall = scene().Get(walls[size_t(curWallIndex)]);
  return wall ? wall->state : ColorState::NONE;
}

float Level::GetLevelDistance() const {
  const Node* start = scene().Get(playerStartPose);
  const Finish* finish = scene().Get(FinishPoint);
  if (!start || !finish) return 0.0f;
  return glm::distance(start->Position(), finish->node().Position());
}

void Level::OnStartMove() {
  for (const std::vector<ButtonCall>& events : onLevelStartMoveEvents) {
    for (const ButtonCall& call : events) call.Run(scene());
  }
}

int Level::Comp::Compare(Ref<Wall> x, Ref<Wall> y) const {
  const Wall* a = scene ? scene->Get(x) : nullptr;
  const Wall* b = scene ? scene->Get(y) : nullptr;
  // Missing walls go last and tie with each other, keeping the order consistent as std::sort
  // requires; the rest go by rising world z, so z 4 comes before z 9.
  if (!a) return b ? 1 : 0;
  if (!b) return -1;
  float za = a->node().Position().z;
  float zb = b->node().Position().z;
  return za < zb ? -1 : (za > zb ? 1 : 0);
}

namespace {

template <class T>
std::vector<Ref<T>> CollectBelow(const Node& root) {
  std::vector<T*> found;
  root.GetComponentsInChildren(found);
  std::vector<Ref<T>> refs;
  refs.reserve(found.size());
  for (T* c : found) refs.push_back(Scene::RefTo(*c));
  return refs;
}

}  // namespace

void Level::CollectAllWalls() {
  walls = CollectBelow<Wall>(node());
  // The route follows list order, so this sort decides which wall comes first.
  Comp comp{&scene()};
  std::sort(walls.begin(), walls.end(),
            [&](Ref<Wall> a, Ref<Wall> b) { return comp.Compare(a, b) < 0; });
}

void Level::CollectAllFloors() {
  inkFloors = CollectBelow<FloorCanvas>(node());
}

void Level::CollectUnits() {
  // Init passes a character's place in this list to UnitSlot, so a new order changes the slots.
  units = CollectBelow<PlayerUnit>(node());
}

void Level::ClearArmies() {
  for (Ref<Wall> ref : walls) {
    Wall* wall = scene().Get(ref);
    if (!wall) continue;
    for (Ref<WallWayPoint> wp : wall->nodes) {
      // Only the stop's reference is dropped; the army's node is not touched here.
      if (WallWayPoint* point = scene().Get(wp)) point->army = {};
    }
  }
}

}  // namespace ink
