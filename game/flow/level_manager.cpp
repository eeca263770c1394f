/*
 * Drives the game from start-up through level changes, retries and outcomes. Start calls Init,
 * which wires the subsystems together with callbacks, and then StartNewLevel, which builds a
 * level, colours it and hands it to the squad or to its own runner. A press that reaches the level
 * goes from Update to the UI, which holds StartMove as its callback; wins and losses come back
 * through onLevelComplete. Much of the code reads curLevel and curState, so a level has to be
 * selected and its colour chosen before the other steps of a load. gameOver lets one outcome
 * through per attempt, until Reset or a new load clears it.
 */
#include "game/flow/level_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/services/analytics.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"
#include "platform/services/random.h"
#include "platform/services/social.h"
#include "platform/ui/ui.h"

namespace ink {
namespace {

constexpr int kTargetFrameRate = 60;

std::string LevelName(int32_t count) {
  return std::to_string(count);
}

// A callback onto one of the manager's operations. It holds the manager by handle: harmless
// once the scene is torn down.
template <class Method>
auto CallOn(Scene& s, Ref<LevelManager> self, Method method) {
  return [&s, self, method](auto&&... args) {
    if (LevelManager* m = s.Get(self)) return (m->*method)(std::forward<decltype(args)>(args)...);
    using R = decltype((std::declval<LevelManager&>().*method)(args...));
    // With the manager gone the caller gets a default value: nothing for a void method, a null
    // handle for GetNextWallWaypoint.
    return R();
  };
}

}  // namespace

void LevelManager::Fields(FieldVisitor& v) {
  v("cannonController", cannonController);
  v("cam", cam);
  v("uiManager", uiManager);
  v("pool", pool);
  v("splashPool", splashPool);
  v("infoCollection", infoCollection);
  // State that is worked out in play is shown to visitors that write or inspect but is skipped on
  // reading, so loading a scene leaves these members at their initial values.
  if (!v.IsReading()) {
    v("wallsCollection", wallsCollection);
    v("curState", curState);
    v("curLevel", curLevel);
  }
  v("player", player);
  v("dieCutScene", dieCutScene);
  v("painter", painter);
  v("startZone", startZone);
  v("ambients", ambients);
  if (!v.IsReading()) {
    v("isListening", isListening);
    v("activeEnemies", activeEnemies);
  }
  v("EnemyDieDistance", EnemyDieDistance, FieldRange{0, 100});
  if (!v.IsReading()) {
    v("levelDistance", levelDistance);
    v("gameOver", gameOver);
    v("currentLevelCount", currentLevelCount);
  }
  v("levels", levels, SkipDamaged{});
  v("randLevels", randLevels, SkipDamaged{});
  if (!v.IsReading()) v("levelinfo", levelinfo);
}

std::span<const ComponentAction> LevelManager::Actions() const {
  static constexpr ComponentAction kActions[] = {
      {"NextLevel", [](Component& self, int32_t) { static_cast<LevelManager&>(self).NextLevel(); }},
      {"RestartLevel",
       [](Component& self, int32_t) { static_cast<LevelManager&>(self).RestartLevel(); }},
  };
  return kActions;
}

// ---- start-up and wiring ----

void LevelManager::Start() {
  Social& social = scene().social();
  if (social.IsInitialized()) {
    social.ActivateApp();
  } else {
    social.Initialize();
  }
  scene().analytics().Initialize();
  Ref<LevelManager> self = Scene::RefTo(*this);
  Scene& s = scene();
  if (UiManager* ui = s.Get(uiManager)) {
    // The picker's index is a position in levels, which DebugStartLevel takes as the level number.
    ui->DebugLevelsInit(int32_t(levels.size()), [&s, self](int32_t index) {
      if (LevelManager* m = s.Get(self)) m->DebugStartLevel(index);
    });
  }
  // Init comes first: it loads currentLevelCount, which StartNewLevel uses to choose a template,
  // and gives the pools, cannon and squad their callbacks before a level uses them.
  Init();
  StartNewLevel();
}

void LevelManager::Init() {
  Scene& s = scene();
  currentLevelCount = s.prefs().GetInt(kLevelKey, 0);
  // An edited or broken preference file may hold a negative number; play the first level.
  if (currentLevelCount < 0) currentLevelCount = 0;
  s.time().SetTargetFrameRate(kTargetFrameRate);
  Ref<LevelManager> self = Scene::RefTo(*this);
  auto call = [&s, self](auto method) { return CallOn(s, self, method); };
  PlayerSquad* squad = s.Get(player);
  if (CameraFollow* follow = s.Get(cam)) follow->Init(squad ? squad->node().Ref() : NodeRef{});
  // Saved before a level is loaded, because InitPlayerOnLevel overwrites the cut-scene's player on
  // a solo level and needs this one to restore it. A second Init during a solo level would save
  // that level's runner instead.
  if (DieCutScene* cut = s.Get(dieCutScene)) cutScenePlayer_ = cut->player;
  if (UiManager* ui = s.Get(uiManager)) ui->Init(call(&LevelManager::StartMove));
  Physics::Of(s).SetLayerCollision(kBallLayer, kCharacterLayer, false);
  activeEnemies.clear();

  // The lambdas below capture copies of handles, not this, and look the object up on each call, so
  // a painter or pool that has gone makes the call do nothing or return null.
  Ref<BallPainter> paint = painter;
  Bullet::GroundHitCallback onGroundHit = [&s, paint](Bullet& ball, Vec3 dir, NodeRef hit) {
    if (BallPainter* p = s.Get(paint)) p->Paint(ball.node().Position(), dir, hit);
  };
  Bullet::WallHitCallback onWallHit = call(&LevelManager::OnWallHit);
  Ref<ParticlePool> splashes = splashPool;
  Ref<BulletPool> balls = pool;
  if (BulletPool* p = s.Get(pool)) {
    p->Init(onWallHit, onGroundHit);
    p->InitGetSplash([&s, splashes]() -> AutoDestructable* {
      ParticlePool* sp = s.Get(splashes);
      return sp ? sp->GetFromPool() : nullptr;
    });
  }
  if (ParticlePool* sp = s.Get(splashPool)) sp->Init(onWallHit, onGroundHit);
  if (CannonController* cannon = s.Get(cannonController)) {
    cannon->Init([&s, balls]() -> AutoDestructable* {
      BulletPool* p = s.Get(balls);
      return p ? p->GetFromPool() : nullptr;
    });
  }
  // The squad is wired once here for every level, while a solo runner is wired in
  // InitPlayerOnLevel, as it arrives with its level. Only the squad is given OnPlayerStartMove;
  // for a runner, StartMove makes that call.
  if (squad) {
    StartZone* zone = s.Get(startZone);
    squad->Init(painter, zone ? zone->startPoint : NodeRef{},
                call(&LevelManager::OnPlayerStartMove), call(&LevelManager::onLevelComplete),
                call(&LevelManager::CheckPlayerState), call(&LevelManager::GetNextWallWaypoint),
                call(&LevelManager::DetectPlayer));
  }
}

// ---- building a level ----

void LevelManager::StartNewLevel() {
  Scene& s = scene();
  // Must run first: it sets curLevel and may raise currentLevelCount past damaged levels, and the
  // steps below read both.
  SelectLevel();
  Level* level = s.Get(curLevel);
  if (!level) {
    s.log().Error("flow", "level " + LevelName(currentLevelCount) + " has no Level to play");
    return;
  }
  s.analytics().ProgressionEvent(ProgressionStatus::Start, LevelName(currentLevelCount));
  // Levels numbered 0, 1 and 2 keep the colour set in their template; from 3 on it is drawn. The
  // upper bound is exclusive, so a palette of four entries gives 0 to 3. The number is used as a
  // ColorState, not as a palette index, and FindColor then looks up its entry.
  if (currentLevelCount > 2 && !infoCollection.empty()) {
    level->LevelState = ColorState(s.random().Range(0, int(infoCollection.size())));
  }
  if (const ColorInfo* entry = FindColor(infoCollection, level->LevelState)) {
    curState = *entry;
  } else {
    s.log().Error("flow", "the palette has no " + std::string(NameOf(level->LevelState)));
    curState = ColorInfo{};
  }
  if (BulletPool* p = s.Get(pool)) p->SetBulletState(curState);
  if (ParticlePool* sp = s.Get(splashPool)) sp->SetBulletState(curState);
  SetColor();
  // The keys are renderer nodes of the previous level; the map is filled again once the new
  // level's Init has returned its walls.
  wallsCollection.Clear();
  if (StartZone* zone = s.Get(startZone)) zone->Init(curState.colorMat);

  std::vector<int32_t> randState;
  // Gathers each colour value below NONE except the level's own. If NONE were 4 and the level's
  // colour 1, the list would be 0, 2, 3.
  for (int32_t c = 0; c <= int32_t(ColorState::NONE) - 1; ++c) {
    if (ColorState(c) != curState.color) randState.push_back(c);
  }
  Ref<LevelManager> self = Scene::RefTo(*this);
  // ActivePlayer looks at curLevel, so the session already names the new level's runner, or the
  // squad when it has none.
  SessionInfo info({}, {}, ActivePlayer(),
                   [&s, self](const std::vector<Ref<Enemy>>& enemies) {
                     if (LevelManager* m = s.Get(self)) m->AddEnemies(enemies);
                   },
                   {});
  levelinfo = level->Init(randState, infoCollection, info, [&s, self] {
    if (LevelManager* m = s.Get(self)) m->OnEnemyFinish();
  });
  for (Ref<Wall> ref : levelinfo.walls) {
    if (Wall* wall = s.Get(ref)) {
      // Keyed by the renderer's node because that is the node OnWallHit looks up. A wall without a
      // renderer is left out, and hits on it are ignored.
      if (MeshRenderer* r = s.Get(wall->mr)) wallsCollection.Add(r->node().Ref(), ref);
    }
  }
  if (CannonController* cannon = s.Get(cannonController)) cannon->InitLevel(curState);
  if (BallPainter* p = s.Get(painter)) p->InitOnLevel(curState, level->inkFloors);
  // Needs levelinfo from the level's Init above, since the squad takes its characters from there.
  InitPlayerOnLevel(*level);
  levelDistance = level->GetLevelDistance();
  gameOver = false;
  if (UiManager* ui = s.Get(uiManager)) ui->OnLevelLoad(currentLevelCount);
  // Follows OnLevelLoad so that the level's own text is the last one set. RestartLevel keeps the
  // same order.
  ShowLevelTutorial();
  loadedFrame_ = s.time().FrameCount();
  s.events().Emit("level_loaded", {{"level", int64_t(currentLevelCount)},
                                   {"template", curTemplate_ ? curTemplate_->Name() : ""},
                                   {"color", std::string(NameOf(curState.color))},
                                   {"mode", std::string(SoloRunner() ? "solo" : "squad")}});
}

void LevelManager::InitPlayerOnLevel(Level& level) {
  Scene& s = scene();
  PlayerSquad* squad = s.Get(player);
  RunningPlayer* runner = s.Get(level.runner);
  if (squad) {
    // On a solo level the squad takes no characters: it only lets the last level's go.
    squad->InitOnLevel(level.playerStartPose, curState,
                       runner ? std::vector<Ref<PlayerUnit>>{} : levelinfo.units);
  }
  if (runner) {
    // A runner comes with its level, so each one is new here.
    Ref<LevelManager> self = Scene::RefTo(*this);
    auto call = [&s, self](auto method) { return CallOn(s, self, method); };
    runner->Init(call(&LevelManager::onLevelComplete), call(&LevelManager::CheckPlayerState),
                 call(&LevelManager::GetNextWallWaypoint), call(&LevelManager::DetectPlayer));
    runner->OnLevelInit(level.playerStartPose, curState);
  }
  const Ref<RouteRunner> active = ActivePlayer();
  if (CameraFollow* follow = s.Get(cam)) {
    const RouteRunner* r = s.Get(active);
    follow->Follow(r ? r->RunnerNode() : NodeRef{});
  }
  // Put back on each squad level; otherwise the cut-scene would keep pointing at the runner of an
  // earlier solo level.
  if (DieCutScene* cut = s.Get(dieCutScene)) cut->player = runner ? active : cutScenePlayer_;
}

void LevelManager::ShowLevelTutorial() {
  Level* level = scene().Get(curLevel);
  if (!level || level->tutorialText.empty()) return;
  if (UiManager* ui = scene().Get(uiManager)) ui->ShowMainText(level->tutorialText);
}

RunningPlayer* LevelManager::SoloRunner() const {
  const Level* level = scene().Get(curLevel);
  return level ? scene().Get(level->runner) : nullptr;
}

// Follows curLevel, so the answer can change with each load; ask again after a load instead of
// keeping the handle.
Ref<RouteRunner> LevelManager::ActivePlayer() const {
  if (RunningPlayer* runner = SoloRunner()) return Scene::RefTo(*runner);
  return player;
}

void LevelManager::SelectLevel() {
  Scene& s = scene();
  NodeRef previous;
  // Noted now because curLevel is overwritten below, and the old level could then no longer be
  // found to destroy it.
  if (Level* old = s.Get(curLevel)) previous = old->node().Ref();
  SkipDamagedLevels();
  // With 10 ordered levels, numbers 0 to 9 play them in order and 10 onwards draws at random. A
  // negative number plays the first.
  if (currentLevelCount <= int32_t(levels.size()) - 1) {
    s.Destroy(previous);
    curLevel = Build(levels[size_t(std::max(currentLevelCount, 0))]);
    return;
  }
  curLevel = Build(DrawRandomTemplate());
  s.Destroy(previous);
}

// An ordered level whose file did not load keeps its slot, so numbers, analytics names and the
// picker stay as they are; its turn passes to the next one.
void LevelManager::SkipDamagedLevels() {
  // With five levels and slots 2 and 3 empty, number 2 moves on to 4. If the empty slots run to
  // the end, the number reaches the list's size and SelectLevel draws a random level. Each step is
  // saved, so the next start does not repeat the skip.
  while (currentLevelCount >= 0 && currentLevelCount < int32_t(levels.size()) &&
         !levels[size_t(currentLevelCount)]) {
    scene().log().Error("flow", "level " + LevelName(currentLevelCount) +
                                    " did not load at start (see above); skipping it");
    currentLevelCount += 1;
    scene().prefs().SetInt(kLevelKey, currentLevelCount);
  }
}

bool LevelManager::HasPlayableLevel() const {
  auto loaded = [](const Asset<Template>& t) { return t != nullptr; };
  return std::any_of(levels.begin(), levels.end(), loaded) ||
         std::any_of(randLevels.begin(), randLevels.end(), loaded);
}

Asset<Template> LevelManager::DrawRandomTemplate() {
  // Leave out one entry of the template just played, so two random levels in a row differ.
  std::vector<size_t> candidates;
  bool leftOut = false;
  for (size_t i = 0; i < randLevels.size(); ++i) {
    if (!randLevels[i]) continue;  // did not load at start
    // Only the first matching entry is dropped, so a template listed twice stays in the draw
    // through its other entry.
    if (!leftOut && curTemplate_ && randLevels[i] == curTemplate_) {
      leftOut = true;
      continue;
    }
    candidates.push_back(i);
  }
  if (candidates.empty()) {
    // One random template: it plays again. None at all: the last ordered level plays again.
    if (leftOut) return curTemplate_;
    scene().log().Error("flow", "no random levels to play after the ordered ones");
    // This may be null, when the list is empty or its last file did not load; Build then returns a
    // null handle and StartNewLevel logs it and stops.
    return levels.empty() ? Asset<Template>{} : levels.back();
  }
  // Candidates hold positions in randLevels. For A, null, B, C with B just played they are 0 and
  // 3, so the draw gives A or C.
  return randLevels[candidates[size_t(scene().random().Range(0, int(candidates.size())))]];
}

Ref<Level> LevelManager::Build(const Asset<Template>& tmpl) {
  // Recorded even if the build fails, so the next random draw leaves this template out when it has
  // another to choose.
  curTemplate_ = tmpl;
  if (!tmpl) return {};
  Result<TemplateCopy> copy = tmpl->Instantiate(scene(), {});
  // Problems are logged without giving up: if a copy was made, its root is still used below.
  if (const std::string& error = Problems(copy); !error.empty()) {
    scene().log().Error("flow", error);
  }
  Node* n = copy ? scene().Get(copy.Value().root) : nullptr;
  Level* level = n ? n->GetComponent<Level>() : nullptr;
  if (n && !level) {
    scene().log().Error("flow", tmpl->Name() + ": the root has no Level component");
  }
  return Scene::RefTo(level);
}

// ---- moving between levels ----

void LevelManager::DebugStartLevel(int32_t index) {
  // The index is not checked here; SelectLevel handles one outside the ordered list. It is also
  // saved, so the next start resumes from the chosen level.
  currentLevelCount = index;
  scene().prefs().SetInt(kLevelKey, index);
  Reset();
  StartNewLevel();
}

void LevelManager::NextLevel() {
  // The count stops at its largest value rather than wrap back to the first level.
  if (currentLevelCount < std::numeric_limits<int32_t>::max()) currentLevelCount += 1;
  scene().prefs().SetInt(kLevelKey, currentLevelCount);
  // Runs while curLevel is still the old level, so that Reset can find and stop that level's solo
  // runner before StartNewLevel replaces it.
  Reset();
  StartNewLevel();
}

// Replays the level already built, with its template and colour unchanged: nothing is selected or
// instantiated again, so the Level has to be put back by its own Reset.
void LevelManager::RestartLevel() {
  if (Level* level = scene().Get(curLevel)) level->Reset();
  Reset();
  if (UiManager* ui = scene().Get(uiManager)) ui->OnLevelLoad(currentLevelCount);
  ShowLevelTutorial();
  loadedFrame_ = scene().time().FrameCount();
  scene().events().Emit("level_restarted", {{"level", int64_t(currentLevelCount)}});
}

void LevelManager::Reset() {
  Scene& s = scene();
  // The squad is reset on solo levels too, as it stays in the scene from one level to the next.
  if (PlayerSquad* squad = s.Get(player)) squad->Reset();
  if (RunningPlayer* runner = SoloRunner()) {
    // The runner's own Reset leaves its listening alone; a new attempt starts from still.
    runner->isListening = false;
    runner->Reset();
  }
  isListening = false;
  gameOver = false;
  if (BallPainter* p = s.Get(painter)) p->Reset();
  if (DieCutScene* cut = s.Get(dieCutScene)) cut->Reset();
  if (CannonController* cannon = s.Get(cannonController)) cannon->Reset();
  if (ParticlePool* sp = s.Get(splashPool)) sp->Reset();
  if (BulletPool* p = s.Get(pool)) p->Reset();
}

void LevelManager::StartMove() {
  isListening = true;
  scene().events().Emit("level_started", {{"level", int64_t(currentLevelCount)}});
  // The cannon starts in both modes; only the one who runs the route differs.
  if (CannonController* cannon = scene().Get(cannonController)) cannon->StartMove();
  if (RunningPlayer* runner = SoloRunner()) {
    // The runner has no start-of-run report: its run starts here, once.
    OnPlayerStartMove();
    runner->StartMove();
  } else if (PlayerSquad* squad = scene().Get(player)) {
    squad->StartMove();
  }
}

void LevelManager::OnPlayerStartMove() {
  if (Level* level = scene().Get(curLevel)) level->OnStartMove();
  if (UiManager* ui = scene().Get(uiManager)) {
    ui->ShowTutorial(TutorialType::ExtraText, currentLevelCount);
  }
}

// ---- outcomes ----

void LevelManager::onLevelComplete(WinType wintype) {
  // The first outcome counts. Later reports, such as an enemy reaching the finish after a win, are
  // dropped until Reset or StartNewLevel clears gameOver.
  if (gameOver) return;
  Scene& s = scene();
  s.analytics().ProgressionEvent(
      wintype == WinType::Win ? ProgressionStatus::Complete : ProgressionStatus::Fail,
      LevelName(currentLevelCount));
  isListening = false;
  gameOver = true;
  if (CannonController* cannon = s.Get(cannonController)) cannon->isListening = false;
  if (PlayerSquad* squad = s.Get(player)) squad->isListening = false;
  if (RunningPlayer* runner = SoloRunner()) runner->isListening = false;
  if (wintype == WinType::Win) {
    s.events().Emit("outcome", {{"outcome", std::string(NameOf(wintype))},
                                {"level", int64_t(currentLevelCount)}});
  } else {
    // How it was lost, for playtests: seen at a wall, on bare ground, or an enemy got through.
    const char* cause = wintype == WinType::LoseCutScene ? "detected"
                        : enemyFinished_                 ? "enemy"
                                                         : "ground";
    s.events().Emit("outcome", {{"outcome", std::string(NameOf(wintype))},
                                {"level", int64_t(currentLevelCount)},
                                {"cause", std::string(cause)}});
  }
  // Cleared after the cause is reported, so a later loss is not blamed on this enemy.
  enemyFinished_ = false;
  if (UiManager* ui = s.Get(uiManager)) ui->ShowComplete(wintype);
}

void LevelManager::OnEnemyFinish() {
  // Set before the call below, which reads it to name the cause. Once the game is over it stays
  // false, because onLevelComplete would return early without clearing it.
  enemyFinished_ = !gameOver;
  onLevelComplete(WinType::Lose);
}

// The position on the route is kept by the level, so the squad and a solo runner ask in the same
// way. Null when there is no level.
Ref<WallWayPoint> LevelManager::GetNextWallWaypoint() {
  Level* level = scene().Get(curLevel);
  return level ? level->GetNextWallWaypoint() : Ref<WallWayPoint>{};
}

void LevelManager::DetectPlayer() {
  // Starts the scene only; no outcome is recorded here, and the loss has to arrive through
  // onLevelComplete.
  if (DieCutScene* cut = scene().Get(dieCutScene)) cut->StartCutscene();
}

void LevelManager::SetColor() {
  Scene& s = scene();
  if (CameraFollow* follow = s.Get(cam)) {
    if (Camera* camera = s.Get(follow->cam)) camera->backgroundColor = curState.cameraColor;
  }
  for (Ref<MeshRenderer> ref : ambients) {
    MeshRenderer* r = s.Get(ref);
    if (!r) continue;
    // Expects curState to be chosen already. Slot 0 takes the fog material and slot 1 the one for
    // the windows, so each ambient renderer needs its materials in that order.
    r->SetSharedMaterial(0, curState.fogMaterial);
    r->SetSharedMaterial(1, curState.WindowsfogMaterial);
  }
}

void LevelManager::OnWallHit(NodeRef hittable) {
  // Finds nothing when the node hit is not the renderer of a wall in the current level.
  Ref<Wall>* ref = wallsCollection.Find(hittable);
  Wall* wall = ref ? scene().Get(*ref) : nullptr;
  if (!wall) return;
  // Compared with the value after ChangeState, so the event marks the moment a wall becomes
  // coloured and further hits on it do not repeat it.
  bool wasColored = wall->colored;
  wall->ChangeState(curState);
  if (!wasColored && wall->colored) scene().events().Emit("wall_painted");
}

// ---- the frame: the battle watch (battle_watch.cpp) and the first tap ----

void LevelManager::Update() {
  // The battle watch comes before the input checks, whose early returns would otherwise skip it on
  // frames without a press.
  ListenProgression();
  ListenEnemies();
  Input& input = Input::Of(scene());
  if (!input.Pressed()) return;
  // A press on the interface (a control, an open panel) works the interface; only a press on
  // the level itself (the aim pad over it) starts the level. Nor does the tap on NEXT or RETRY
  // start the level it has just loaded.
  if (input.Released() && loadedFrame_ == scene().time().FrameCount()) return;
  Graphic* hit = Ui::Of(scene()).Raycast(input.Position());
  // Only the graphic that was hit is examined, so the pad's CustomInput must sit on that same
  // node. A press that hits no graphic passes as well.
  if (hit && !hit->node().GetComponent<CustomInput>()) return;
  // Nothing here tests whether the level is already running, so later presses on the level reach
  // OnLevelStart too.
  if (UiManager* ui = scene().Get(uiManager)) ui->OnLevelStart();
}

}  // namespace ink
