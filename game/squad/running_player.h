// The single runner: one character that runs the level's route by itself, with the squad's
// stops, speeds, waits and wall countdown. Danger only shows on it: bare ground under it
// lights its indicator and never hurts it, and an unpainted wall reports detection when the
// countdown runs out while the runner keeps going. It may keep followers with the squad's
// bookkeeping, but their loss costs it nothing. A solo level carries one in place of the squad.
#pragma once

#include <functional>
#include <vector>

#include "game/core/route_runner.h"
#include "game/core/types.h"
#include "game/squad/character_base.h"
#include "game/squad/player_unit.h"
#include "game/walls/ball_painter.h"
#include "game/walls/wall.h"
#include "game/walls/wall_way_point.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/tween/tweens.h"

namespace ink {

class RunningPlayer : public CharacterBase, public RouteRunner {
  INK_COMPONENT(RunningPlayer)
 public:
  // The runner runs at the squad's height whatever the heights of the stops.
  static constexpr float kRunHeight = -3.4f;
  // Seconds of the turn towards a new wall or the finish.
  static constexpr float kTurnTime = 2.0f;

  float transferTime = 6.0f;            // units a second towards a wall's first stop or the finish
  float BehindWallTransferTime = 3.0f;  // units a second along a wall
  Ref<BodyPartRenderer> mr;
  Quat startRot = kQuatIdentity;
  std::function<Ref<WallWayPoint>()> GetNextPoint;
  NodeRef startPose;
  bool isListening = false;  // set by StartMove; the level manager clears it
  std::vector<NodeRef> bones;
  std::vector<Quat> bonesRotations;
  std::vector<Vec3> bonesTransforms;
  std::vector<Ref<PlayerUnit>> squad;  // followers
  UnitState squadState = UnitState::Idle;
  NodeRef DangerIndicator;  // shown while the ground under the runner is bare
  Ref<BallPainter> painter;
  std::function<void(WinType)> onWin;
  ColorInfo playerState;
  Ref<WallWayPoint> curWp;
  Ref<Wall> curWall;
  std::function<void(const ColorInfo&)> CheckState;  // stored, never called by the runner
  std::function<void()> DetectAction;
  TweenHandle runTween;
  bool isChecking = false;  // the wall countdown applies
  float detectTime = 2.0f;  // seconds at an unpainted wall before detection
  float curDetectTime = 0.0f;
  float dangerDistance = 3.0f;  // ListenDanger's reach
  Ref<ParticleEmitter> blastPs;

  void Fields(FieldVisitor& v) override;

  // Once, before the runner's first level.
  void Init(std::function<void(WinType)> onWin, std::function<void(const ColorInfo&)> CheckState,
            std::function<Ref<WallWayPoint>()> GetNextPoint, std::function<void()> DetectAction);
  // At every level: the start node and the level colour; resets the runner.
  void OnLevelInit(NodeRef playerPose, const ColorInfo& playerState);
  void Reset() override;
  void StartMove() override;
  // No outcome is reported: what a dead runner means is the caller's.
  void Die(Vec3 direction) override;

  void RunToNextPoint();
  void CheckToRun() override;
  // LoseCutScene takes the wall pose first; then the outcome goes to onWin.
  void SetDieType(WinType winType) override;
  void PlayBlastParticle();
  // Near an unpainted wall's stop it is running to.
  bool ListenDanger() const;
  void CheckPlayer();
  void CheckCamouflage();

  void UnitActionCallback(PlayerUnit& unit, UnitActionState actionState) override;
  void AddToSquad(PlayerUnit& unit);
  void OnTransferComplete(PlayerUnit& unit);
  void OnUnitDie(PlayerUnit& unit);
  void ChangeSquadState(UnitState state);

  void InitBones();
  void ResetBones();

  // As the route's runner: the blast, then the runner and its followers fall, pushed up.
  NodeRef RunnerNode() const override { return NodeHandle(); }
  void DieAllSquad() override;
  // The runner has no places to hand out.
  NodeRef UnitSlot(size_t /*index*/) const override { return {}; }

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  // The arrival step of a run.
  void OnArrive();
  // RunToNextPoint after `delay` seconds of real time, pending in runTween.
  void ScheduleRun(float delay);
  void Log(std::string_view text);
};

}  // namespace ink
