// The player's squad: one node carrying the formation slots its members stand in. It runs the
// route stop by stop with tweens, and every frame applies the camouflage rules: behind a wall
// the wall must be painted before the countdown runs out, in the open every member must stand
// on painted ground. It reports the start of each run, the outcome and detection back to the
// level manager through the callbacks given at Init.
#pragma once

#include <functional>
#include <vector>

#include "game/core/route_runner.h"
#include "game/core/types.h"
#include "game/squad/player_unit.h"
#include "game/walls/ball_painter.h"
#include "game/walls/wall.h"
#include "game/walls/wall_way_point.h"
#include "platform/render/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/tween/tweens.h"

namespace ink {

class PlayerSquad : public Component, public RouteRunner {
  INK_COMPONENT(PlayerSquad)
 public:
  // The squad runs at this world height whatever the heights of the stops.
  static constexpr float kRunHeight = -3.4f;
  // Seconds of the turn towards a new wall or the finish.
  static constexpr float kTurnTime = 2.0f;

  Ref<BallPainter> painter;
  Ref<ParticleEmitter> blastPs;         // played when the whole squad is killed
  float transferTime = 6.0f;            // units a second towards a wall's first stop or the finish
  float BehindWallTransferTime = 3.0f;  // units a second along a wall
  std::function<Ref<WallWayPoint>()> GetNextPoint;
  NodeRef startPose;
  bool isListening = false;
  std::vector<Ref<PlayerUnit>> squad;  // members in the order they entered
  UnitState squadState = UnitState::Idle;
  std::function<void(WinType)> onWin;
  ColorInfo playerState;
  Ref<WallWayPoint> curWp;
  Ref<Wall> curWall;
  std::function<void(const ColorInfo&)> CheckState;  // stored, never called by the squad
  std::function<void()> DetectAction;
  TweenHandle runTween;
  float detectTime = 2.0f;  // seconds at an unpainted wall before detection
  float curDetectTime = 0.0f;
  std::vector<NodeRef> unitPoses;  // formation slots; slot i belongs to the level's unit i
  bool isWallChecking = false;
  std::vector<Ref<PlayerUnit>> allunits;
  Vec3 startCheckPoint{0.0f};  // ground checks apply only beyond its z
  std::function<void()> onStartMove;
  TweenHandle rotateTween;

  void Fields(FieldVisitor& v) override;

  // Once at start-up, by the level manager.
  void Init(Ref<BallPainter> painter, NodeRef startCheckPoint, std::function<void()> onStartMove,
            std::function<void(WinType)> onWin, std::function<void(const ColorInfo&)> CheckState,
            std::function<Ref<WallWayPoint>()> GetNextPoint, std::function<void()> DetectAction);
  // Every level start, after the level has initialised its units.
  void InitOnLevel(NodeRef playerPose, const ColorInfo& playerState,
                   const std::vector<Ref<PlayerUnit>>& allunits);
  void Reset();
  void StartMove();
  // Runs on after the current stop's delay.
  void CheckToRun() override;
  void SetDieType(WinType winType) override;
  // The blast, then every member dies pushed upwards.
  void DieAllSquad() override;
  // The handler every unit of a level reports to.
  void UnitActionCallback(PlayerUnit& unit, UnitActionState actionState) override;
  NodeRef RunnerNode() const override { return NodeHandle(); }
  // Slot `index` of unitPoses.
  NodeRef UnitSlot(size_t index) const override {
    return index < unitPoses.size() ? unitPoses[index] : NodeRef{};
  }

  void ResetSquad();
  void StartRunPlayer();
  void RunToNextPoint();
  void ListenUnitsDanger();
  void CheckGroundDanger();
  void CheckCamouflageWall();
  void StopMove();
  void Die();
  void ChangeSquadState(UnitState state);
  void AddToSquad(PlayerUnit& unit);
  void OnUnitDie(PlayerUnit& unit);
  void OnTransferComplete(PlayerUnit& unit);

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  // The arrival step of a run.
  void OnArrive();
  // RunToNextPoint after `delay` seconds of real time, pending in runTween.
  void ScheduleRun(float delay);
  template <class Visit>
  void ForEachMemberFromLast(Visit visit);
  void ShowDanger(const PlayerUnit& member, bool shown);
};

}  // namespace ink
