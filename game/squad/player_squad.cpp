#include "game/squad/player_squad.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/squad/route_tweens.h"
#include "platform/audio/audio.h"
#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

// Seconds between the ticks of the countdown at an unpainted wall.
constexpr float kTickSeconds = 0.5f;

}  // namespace

void PlayerSquad::Fields(FieldVisitor& v) {
  if (!v.IsReading()) v("painter", painter);
  v("blastPs", blastPs);
  v("transferTIme", transferTime, FieldRange{0.001, 1000});
  v("BehindWallTransferTime", BehindWallTransferTime, FieldRange{0.001, 1000});
  if (!v.IsReading()) {
    v("startPose", startPose);
    v("isListening", isListening);
    v("squad", squad);
    v("squadState", squadState);
    v("playerState", playerState);
    v("curWp", curWp);
    v("curWall", curWall);
    bool running = Tweens::Of(scene()).IsActive(runTween);
    v("runTween", running);
  }
  v("detectTime", detectTime, FieldRange{0.001, 1e6});
  if (!v.IsReading()) v("curDetectTime", curDetectTime);
  v("unitPoses", unitPoses);
  if (!v.IsReading()) {
    v("isWallChecking", isWallChecking);
    v("allunits", allunits);
    v("startCheckPoint", startCheckPoint);
    bool turning = Tweens::Of(scene()).IsActive(rotateTween);
    v("rotateTween", turning);
  }
}

void PlayerSquad::Init(Ref<BallPainter> painter_, NodeRef startCheckPoint_,
                       std::function<void()> onStartMove_, std::function<void(WinType)> onWin_,
                       std::function<void(const ColorInfo&)> CheckState_,
                       std::function<Ref<WallWayPoint>()> GetNextPoint_,
                       std::function<void()> DetectAction_) {
  onStartMove = std::move(onStartMove_);
  if (Node* point = scene().Get(startCheckPoint_)) startCheckPoint = point->Position();
  painter = painter_;
  squad.clear();
  DetectAction = std::move(DetectAction_);
  curWp = {};
  onWin = std::move(onWin_);
  Tweens::Of(scene()).Kill(runTween);
  GetNextPoint = std::move(GetNextPoint_);
  CheckState = std::move(CheckState_);
}

void PlayerSquad::InitOnLevel(NodeRef playerPose, const ColorInfo& playerState_,
                              const std::vector<Ref<PlayerUnit>>& allunits_) {
  // The previous level's units left its template at their first reset, so they outlive it
  // and are ours to remove.
  for (Ref<PlayerUnit> unit : allunits) {
    if (PlayerUnit* u = scene().Get(unit)) scene().Destroy(u->NodeHandle());
  }
  allunits = allunits_;
  startPose = playerPose;
  playerState = playerState_;
  Reset();
  for (Ref<PlayerUnit> unit : allunits) {
    if (PlayerUnit* u = scene().Get(unit)) u->OnLevelInit();
  }
}

void PlayerSquad::Reset() {
  isListening = false;
  curWp = {};
  curDetectTime = detectTime;
  StopMove();
  if (Node* start = scene().Get(startPose)) node().SetPosition(start->Position());
  node().SetRotation(kQuatIdentity);
  ChangeSquadState(UnitState::Idle);
  ResetSquad();
}

// Members that start joined rejoin inside their Reset and come back through
// OnTransferComplete.
void PlayerSquad::ResetSquad() {
  squad.clear();
  for (Ref<PlayerUnit> unit : allunits) {
    if (PlayerUnit* u = scene().Get(unit)) u->Reset();
  }
}

void PlayerSquad::StartMove() {
  isListening = true;
  curDetectTime = detectTime;
  // The turn is left to finish.
  Tweens::Of(scene()).Kill(runTween);
  // An empty squad waits here for its first recruit (OnTransferComplete).
  if (!squad.empty()) StartRunPlayer();
}

void PlayerSquad::StartRunPlayer() {
  if (onStartMove) onStartMove();
  RunToNextPoint();
}

void PlayerSquad::RunToNextPoint() {
  if (!isListening) return;
  if (WallWayPoint* reached = scene().Get(curWp); reached && reached->isFinish) {
    ChangeSquadState(UnitState::Finish);
    if (onWin) onWin(WinType::Win);
    return;
  }
  StopMove();
  curWp = GetNextPoint ? GetNextPoint() : Ref<WallWayPoint>{};
  WallWayPoint* next = scene().Get(curWp);
  if (!next) return;  // a route that ends without a finish: the squad stays where it is
  const Vec3 from = node().Position();
  const Vec3 to = next->node().Position();
  const bool firstStop = next->index == 0;
  // Only a new wall or the finish turns the squad: along a wall it slides sideways, keeping
  // the facing it took towards the wall's first stop.
  if (firstStop) {
    rotateTween = Tweens::Of(scene()).Rotate(
        NodeHandle(), LookRotation(NormalizedOrZero(to - from), kVec3Up), kTurnTime);
    ChangeSquadState(UnitState::Moving);
    isWallChecking = false;
  }
  const float speed = firstStop ? transferTime : BehindWallTransferTime;
  runTween = RunThen(*this, to, speed, &PlayerSquad::OnArrive);
}

void PlayerSquad::OnArrive() {
  WallWayPoint* stop = scene().Get(curWp);
  if (!stop) return;
  stop->OnWayPointCome();
  if (stop->index == 0 && scene().Get(stop->wall)) {
    ChangeSquadState(UnitState::MovingWall);
    isWallChecking = true;
    curWall = stop->wall;
    curDetectTime = detectTime;
  }
  if ((stop->index != 0 || stop->isSingle) && stop->timedelayTime > 0.0f)
    ChangeSquadState(UnitState::StayWall);
  ScheduleRun(stop->timedelayTime);
}

void PlayerSquad::CheckToRun() {
  if (WallWayPoint* stop = scene().Get(curWp)) ScheduleRun(stop->timedelayTime);
}

// Waits between stops count real time: a slowed game does not hold the squad longer.
void PlayerSquad::ScheduleRun(float delay) {
  runTween = WaitThen(*this, delay, &PlayerSquad::RunToNextPoint);
}

void PlayerSquad::Update() {
  ListenUnitsDanger();
}

void PlayerSquad::LateUpdate() {
  Vec3 position = node().Position();
  position.y = kRunHeight;
  node().SetPosition(position);
}

void PlayerSquad::ListenUnitsDanger() {
  if (!isListening) return;
  if (squadState == UnitState::MovingWall || squadState == UnitState::StayWall) {
    CheckCamouflageWall();
  } else {
    CheckGroundDanger();
  }
}

template <class Visit>
void PlayerSquad::ForEachMemberFromLast(Visit visit) {
  // Careful: the member visited may leave `squad` during the visit (it dies), so the list is
  // read again at every step.
  for (size_t i = squad.size(); i > 0;) {
    --i;
    if (i >= squad.size()) continue;
    if (PlayerUnit* member = scene().Get(squad[i])) visit(*member);
  }
}

void PlayerSquad::ShowDanger(const PlayerUnit& member, bool shown) {
  Node* indicator = scene().Get(member.DangerIndicator);
  if (indicator && indicator->ActiveSelf() != shown) indicator->SetActive(shown);
}

// One countdown for the whole squad, counted once a frame; the members' own countdowns are
// not touched here.
void PlayerSquad::CheckCamouflageWall() {
  const Wall* wall = scene().Get(curWall);
  if (!isWallChecking || !wall) return;
  if (wall->colored) {
    ForEachMemberFromLast([this](PlayerUnit& member) { ShowDanger(member, false); });
    return;
  }
  const float before = curDetectTime;
  curDetectTime -= scene().time().DeltaTime();
  // The clock ticks while the countdown runs, so the player hears why to hurry.
  if (std::floor(before / kTickSeconds) != std::floor(curDetectTime / kTickSeconds)) {
    Audio::Of(scene()).Play("tick");
  }
  ForEachMemberFromLast([this](PlayerUnit& member) {
    if (!member.isTransfer) ShowDanger(member, true);
  });
  if (curDetectTime <= 0.0f) {
    StopMove();
    ChangeSquadState(UnitState::Detected);
    if (DetectAction) DetectAction();
    isWallChecking = false;
  }
}

void PlayerSquad::CheckGroundDanger() {
  // The start area, up to and including the start line, is safe.
  if (!(node().Position().z > startCheckPoint.z)) return;
  const BallPainter* ground = scene().Get(painter);
  if (!ground) return;
  ForEachMemberFromLast([ground](PlayerUnit& member) {
    member.CheckDanger(ground->CheckPlayer(member.node().Position()));
  });
}

void PlayerSquad::StopMove() {
  Tweens::Of(scene()).Kill(runTween);
  Tweens::Of(scene()).Kill(rotateTween);
}

void PlayerSquad::Die() {
  StopMove();
  if (onWin) onWin(WinType::Lose);
}

// Every death reports back, so the members leave one by one and the last departure reports
// the loss.
void PlayerSquad::DieAllSquad() {
  if (ParticleEmitter* blast = scene().Get(blastPs)) blast->Play();
  ForEachMemberFromLast([](PlayerUnit& member) { member.Die(kVec3Up); });
}

void PlayerSquad::SetDieType(WinType winType) {
  if (onWin) onWin(winType);
}

void PlayerSquad::UnitActionCallback(PlayerUnit& unit, UnitActionState actionState) {
  switch (actionState) {
    case UnitActionState::Join:
      AddToSquad(unit);
      break;
    case UnitActionState::TransferComplete:
      OnTransferComplete(unit);
      break;
    case UnitActionState::Die:
      OnUnitDie(unit);
      break;
    default:
      break;
  }
}

void PlayerSquad::AddToSquad(PlayerUnit& unit) {
  squad.push_back(Scene::RefTo(unit));
  if (BallPainter* ground = scene().Get(painter)) ground->ChangeRadius(int(squad.size()));
}

void PlayerSquad::OnTransferComplete(PlayerUnit& unit) {
  const Ref<PlayerUnit> ref = Scene::RefTo(unit);
  if (std::find(squad.begin(), squad.end(), ref) == squad.end()) AddToSquad(unit);
  if (!squad.empty() && squadState == UnitState::Idle) {
    // The first recruit of a waiting squad starts the run (a squad not yet listening goes
    // nowhere); the newcomer's state is left to the run.
    StartRunPlayer();
  } else {
    unit.ChangeState(squadState);
  }
}

void PlayerSquad::OnUnitDie(PlayerUnit& unit) {
  const auto it = std::find(squad.begin(), squad.end(), Scene::RefTo(unit));
  if (it != squad.end()) squad.erase(it);
  if (squad.empty()) Die();
  if (BallPainter* ground = scene().Get(painter)) ground->ChangeRadius(int(squad.size()));
}

// A forward walk is safe: entering these states never adds or removes members.
void PlayerSquad::ChangeSquadState(UnitState state) {
  squadState = state;
  for (size_t i = 0; i < squad.size(); ++i) {
    PlayerUnit* member = scene().Get(squad[i]);
    if (member && !member->isTransfer) member->ChangeState(state);
  }
}

}  // namespace ink
