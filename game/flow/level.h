// The root of a level template: the cover walls in route order, the finish, the ground, the
// paintable floors and the squad characters placed along the route. A solo level also
// carries the runner that plays it in place of the squad. Init colours the level,
// hands every wall its starting colour and binds every character to its squad slot; while the
// level is played it hands out the route one stop at a time.
//
// The authoring operations (CollectAllWalls and the rest) fill the lists from the template's
// own tree; the content tool runs them and writes the lists back into the level file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/session_info.h"
#include "game/core/types.h"
#include "game/flow/level_environment.h"
#include "game/flow/level_info.h"
#include "game/squad/running_player.h"
#include "game/walls/finish.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/nav/nav_surface.h"
#include "platform/paint/floor_canvas.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component.h"
#include "platform/ui/button.h"

namespace ink {

class Level : public Component {
  INK_COMPONENT(Level)
 public:
  // Orders walls along the route: by world z, missing walls last.
  struct Comp {
    const Scene* scene = nullptr;
    int Compare(Ref<Wall> x, Ref<Wall> y) const;
  };

  std::vector<Ref<Wall>> walls;  // route order
  ColorState LevelState = ColorState::GREEN;
  NodeRef playerStartPose;
  Ref<Finish> FinishPoint;
  int32_t curWallIndex = 0;
  int32_t curWallWaypoint = -1;
  std::vector<Ref<MeshRenderer>> Ground;
  Ref<NavSurface> surface;
  Asset<NavMeshData> data;
  std::vector<Ref<FloorCanvas>> inkFloors;
  std::vector<Ref<PlayerUnit>> units;
  // Each entry is one event list of calls, run in order when the squad starts running.
  std::vector<std::vector<ButtonCall>> onLevelStartMoveEvents;
  Ref<LevelEnvironment> levelEnv;
  // Set on a solo level: its own runner plays the route, and the squad sits it out.
  Ref<RunningPlayer> runner;
  // When set, the main tutorial text of this level in place of the one for its number.
  std::string tutorialText;

  void Fields(FieldVisitor& v) override;

  LevelInfo Init(const std::vector<int32_t>& randState, const Palette& infoCollection,
                 const SessionInfo& info, std::function<void()> onEnemyFinish);
  void Reset();
  Ref<WallWayPoint> GetNextWallWaypoint();
  ColorState GetCurWallInfo() const;
  float GetLevelDistance() const;
  void OnStartMove();

  // Authoring: each replaces the list it fills.
  void CollectAllWalls();
  void CollectAllFloors();
  void CollectUnits();
  void ClearArmies();
};

}  // namespace ink
