/*
 * Drives the runner as a chain of tweens: StartMove calls RunToNextPoint, whose run ends in
 * OnArrive, which schedules a wait that calls RunToNextPoint again. A finish stop, a missing stop,
 * a cleared isListening or a kill of runTween breaks the chain. The run and the wait share
 * runTween, so killing that one handle halts either. Alongside, Update checks the ground under the
 * runner and counts down at the wall, using curWall and curDetectTime set on arrival. Init has to
 * come before OnLevelInit, because Reset restores the rotation and bones that Init recorded.
 */
#include "game/squad/running_player.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "game/squad/route_tweens.h"
#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

constexpr std::string_view kLogTag = "runner";

}  // namespace

void RunningPlayer::Fields(FieldVisitor& v) {
  CharacterBase::Fields(v);
  // RunThen divides by these two despite their names, so they are speeds and must stay above zero:
  // 12 units at 6 take 2 seconds, at 3 they take 4.
  v("transferTIme", transferTime, FieldRange{0.001, 1000});
  v("BehindWallTransferTime", BehindWallTransferTime, FieldRange{0.001, 1000});
  v("mr", mr);
  // Run-time state goes out to a visitor that is not reading but is never offered to one that is,
  // so loaded data cannot set it.
  if (!v.IsReading()) {
    v("startRot", startRot);
    v("startPose", startPose);
    v("isListening", isListening);
    v("bones", bones);
    v("bonesRotations", bonesRotations);
    v("bonesTransforms", bonesTransforms);
  }
  v("squad", squad);
  if (!v.IsReading()) v("squadState", squadState);
  v("DangerIndicator", DangerIndicator);
  v("painter", painter);
  if (!v.IsReading()) {
    v("playerState", playerState);
    v("curWp", curWp);
    v("curWall", curWall);
    bool running = Tweens::Of(scene()).IsActive(runTween);
    v("runTween", running);
    v("isChecking", isChecking);
  }
  v("detectTime", detectTime, FieldRange{0.001, 1e6});
  if (!v.IsReading()) v("curDetectTime", curDetectTime);
  v("dangerDistance", dangerDistance, FieldRange{0, 1e6});
  v("blastPs", blastPs);
}

void RunningPlayer::Init(std::function<void(WinType)> onWin_,
                         std::function<void(const ColorInfo&)> CheckState_,
                         std::function<Ref<WallWayPoint>()> GetNextPoint_,
                         std::function<void()> DetectAction_) {
  DetectAction = std::move(DetectAction_);
  InitBones();
  curWp = {};
  onWin = std::move(onWin_);
  if (RigidBody* pelvis = Pelvis()) startPelvisPose = pelvis->node().LocalPosition();
  startRot = node().Rotation();
  Tweens::Of(scene()).Kill(runTween);
  GetNextPoint = std::move(GetNextPoint_);
  CheckState = std::move(CheckState_);
  Play("EnemyIdle");
}

void RunningPlayer::OnLevelInit(NodeRef playerPose, const ColorInfo& playerState_) {
  Tweens::Of(scene()).Kill(runTween);
  startPose = playerPose;
  if (Node* start = scene().Get(startPose)) node().SetPosition(start->Position());
  playerState = playerState_;
  if (BodyPartRenderer* body = scene().Get(mr)) body->SetSharedMaterial(0, playerState.colorMat);
  Reset();
  Play("EnemyIdle");
}

// Unlike the squad's, this leaves isListening and isChecking alone: the next run's first
// stop clears the wall check.
void RunningPlayer::Reset() {
  curWp = {};
  curDetectTime = detectTime;
  ResetBones();
  CharacterBase::Reset();
  Play("EnemyIdle");
  Tweens::Of(scene()).Kill(runTween);
  if (Node* start = scene().Get(startPose)) node().SetPosition(start->Position());
  node().SetRotation(startRot);
}

void RunningPlayer::StartMove() {
  curDetectTime = detectTime;
  isListening = true;
  CharacterBase::StartMove();
  Tweens::Of(scene()).Kill(runTween);
  RunToNextPoint();
}

void RunningPlayer::RunToNextPoint() {
  if (!isListening) return;
  Log("StartRun");
  // curWp still names the stop just reached here; testing it after GetNextPoint has replaced it
  // would end the route one stop early.
  if (WallWayPoint* reached = scene().Get(curWp); reached && reached->isFinish) {
    if (onWin) onWin(WinType::Win);
    Log("FINISH");
    Play("Dance");
    return;
  }
  Tweens::Of(scene()).Kill(runTween);
  curWp = GetNextPoint ? GetNextPoint() : Ref<WallWayPoint>{};
  WallWayPoint* next = scene().Get(curWp);
  if (!next) return;  // a route that ends without a finish: the runner stays where it is
  const Vec3 from = node().Position();
  const Vec3 to = next->node().Position();
  // Index 0 picks the upright run, the turn and transferTime, and ends the last wall's countdown;
  // any other index crouches at BehindWallTransferTime with the countdown left running.
  const bool firstStop = next->index == 0;
  if (firstStop) {
    Play("Run");
    // Nothing keeps the turn: it always runs its course.
    Tweens::Of(scene()).Rotate(NodeHandle(), LookRotation(NormalizedOrZero(to - from), kVec3Up),
                               kTurnTime);
    isChecking = false;
  } else {
    Play("CrouchRun");
  }
  const float speed = firstStop ? transferTime : BehindWallTransferTime;
  runTween = RunThen(*this, to, speed, &RunningPlayer::OnArrive);
}

void RunningPlayer::OnArrive() {
  WallWayPoint* stop = scene().Get(curWp);
  if (!stop) return;
  stop->OnWayPointCome();
  // Later stops at the same wall skip this, so one countdown covers the whole visit instead of
  // restarting at each stop.
  if (stop->index == 0 && scene().Get(stop->wall)) {
    isChecking = true;
    curWall = stop->wall;
    curDetectTime = detectTime;
  }
  // The squad's Moving, MovingWall and StayWall, as animations only.
  if (stop->index == 0 && !stop->isSingle) {
    Play("CrouchRun");
  } else if (stop->timedelayTime > 0.0f) {
    Play("IdleWall");
  }
  ScheduleRun(stop->timedelayTime);
}

void RunningPlayer::CheckToRun() {
  if (WallWayPoint* stop = scene().Get(curWp)) ScheduleRun(stop->timedelayTime);
}

// Waits between stops count real time, as the squad's do.
void RunningPlayer::ScheduleRun(float delay) {
  runTween = WaitThen(*this, delay, &RunningPlayer::RunToNextPoint);
}

void RunningPlayer::Update() {
  CheckPlayer();
  CheckCamouflage();
}

void RunningPlayer::LateUpdate() {
  Vec3 position = node().Position();
  // The move tween heads for the stop's own height, so y is set back on each late update.
  position.y = kRunHeight;
  node().SetPosition(position);
}

// Listening or not, and at the start as well: the indicator only ever tells, it never hurts.
void RunningPlayer::CheckPlayer() {
  const BallPainter* ground = scene().Get(painter);
  Node* indicator = scene().Get(DangerIndicator);
  if (!ground || !indicator) return;
  const bool shown = !ground->CheckPlayer(node().Position());
  if (indicator->ActiveSelf() != shown) indicator->SetActive(shown);
}

// Detection reports once a visit and stops nothing: the runner runs on.
void RunningPlayer::CheckCamouflage() {
  const Wall* wall = scene().Get(curWall);
  if (!isListening || !isChecking || !wall || wall->colored) return;
  // With detectTime 2 and frames of 0.5 seconds the fourth frame reaches 0 and reports.
  // curDetectTime then stays at or below 0, which WallCountdownRing reads as spotted, while
  // clearing isChecking prevents a second report.
  curDetectTime -= scene().time().DeltaTime();
  if (curDetectTime <= 0.0f) {
    Log("DETECTED");
    if (DetectAction) DetectAction();
    isChecking = false;
  }
}

bool RunningPlayer::ListenDanger() const {
  // curWp names the stop ahead from the moment a run starts, so danger is judged by the wall being
  // approached or occupied, not by curWall; a distance of exactly dangerDistance does not count.
  const WallWayPoint* stop = scene().Get(curWp);
  const Wall* wall = stop ? scene().Get(stop->wall) : nullptr;
  if (!isListening || isDead || !wall || wall->colored) return false;
  return glm::distance(node().Position(), stop->node().Position()) < dangerDistance;
}

void RunningPlayer::SetDieType(WinType winType) {
  if (winType == WinType::LoseCutScene) Play("IdleWall");
  if (onWin) onWin(winType);
}

void RunningPlayer::PlayBlastParticle() {
  if (ParticleEmitter* blast = scene().Get(blastPs)) blast->Play();
}

void RunningPlayer::Die(Vec3 direction) {
  if (isDead) return;
  CharacterBase::Die(direction);
  if (RigidBody* pelvis = Pelvis())
    pelvis->AddForce(direction * pushForce * 2.0f, ForceMode::Impulse);
  Log("DIE");
  // Without this the fallen runner would keep sliding to its stop, and its arrival would schedule
  // another run.
  Tweens::Of(scene()).Kill(runTween);
}

void RunningPlayer::DieAllSquad() {
  PlayBlastParticle();
  Die(kVec3Up);
  // A follower's death takes it out of the list, so the list is read again at every step.
  for (size_t i = squad.size(); i > 0;) {
    --i;
    // Should one death remove several entries, stale indices are passed over: if a list of 5 drops
    // to 2 at index 4, indices 3 and 2 are skipped and the loop resumes at 1.
    if (i >= squad.size()) continue;
    if (PlayerUnit* follower = scene().Get(squad[i])) follower->Die(kVec3Up);
  }
}

void RunningPlayer::UnitActionCallback(PlayerUnit& unit, UnitActionState actionState) {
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

void RunningPlayer::AddToSquad(PlayerUnit& unit) {
  squad.push_back(Scene::RefTo(unit));
}

void RunningPlayer::OnTransferComplete(PlayerUnit& unit) {
  const Ref<PlayerUnit> ref = Scene::RefTo(unit);
  // A unit that reported Join is already listed, so completing its transfer must not add it twice.
  if (std::find(squad.begin(), squad.end(), ref) == squad.end()) AddToSquad(unit);
  // A newcomer takes up the state last given to ChangeSquadState, so it matches the followers told
  // earlier.
  unit.ChangeState(squadState);
}

void RunningPlayer::OnUnitDie(PlayerUnit& unit) {
  const auto it = std::find(squad.begin(), squad.end(), Scene::RefTo(unit));
  // An unlisted unit is tolerated; erasing end() would be undefined.
  if (it != squad.end()) squad.erase(it);
  if (squad.empty()) Log("DieSquad");
}

// Followers still walking to their places change too.
void RunningPlayer::ChangeSquadState(UnitState state) {
  squadState = state;
  for (size_t i = 0; i < squad.size(); ++i) {
    if (PlayerUnit* follower = scene().Get(squad[i])) follower->ChangeState(state);
  }
}

void RunningPlayer::InitBones() {
  RecordBones(bones, bonesRotations, bonesTransforms);
}

void RunningPlayer::ResetBones() {
  RestoreBones(bones, bonesRotations, bonesTransforms);
}

void RunningPlayer::Log(std::string_view text) {
  scene().log().Info(kLogTag, text);
}

}  // namespace ink
