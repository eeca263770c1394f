// The game controller, and the one object that knows every other: it starts the game, picks
// and builds each level (the ordered templates first, then random ones), gives it its colour,
// wires every subsystem to the others through callbacks, starts the level on the first tap,
// takes the level's first outcome to the UI and moves on or replays. Its per-frame step also
// runs the battle watch (battle_watch.cpp): the progress bar, and paint balls against enemies
// and bystanders. A level whose template carries a runner (Level.runner) is a solo level: the
// runner plays its route with the squad's callbacks, and the squad sits it out.
#pragma once

#include <memory>
#include <vector>

#include "game/camera/camera_follow.h"
#include "game/cannon/bullet_pool.h"
#include "game/cannon/cannon_controller.h"
#include "game/cannon/particle_pool.h"
#include "game/core/node_map.h"
#include "game/core/types.h"
#include "game/enemies/enemy.h"
#include "game/flow/die_cut_scene.h"
#include "game/flow/level.h"
#include "game/flow/start_zone.h"
#include "game/squad/player_squad.h"
#include "game/ui/ui_manager.h"
#include "game/walls/ball_painter.h"
#include "platform/content/template.h"
#include "platform/scene/component.h"

namespace ink {

class LevelManager : public Component {
  INK_COMPONENT(LevelManager)
 public:
  // The preference the level number is kept under.
  static constexpr const char* kLevelKey = "lvl";
  // Paint balls (layer 9) fly through the characters (layer 10).
  static constexpr int kBallLayer = 9;
  static constexpr int kCharacterLayer = 10;

  Ref<CannonController> cannonController;
  Ref<CameraFollow> cam;
  Ref<UiManager> uiManager;
  Ref<BulletPool> pool;
  Ref<ParticlePool> splashPool;
  Palette infoCollection;
  NodeMap<Ref<Wall>> wallsCollection;  // each wall under its renderer's node
  ColorInfo curState;
  Ref<Level> curLevel;
  Ref<PlayerSquad> player;
  Ref<DieCutScene> dieCutScene;
  Ref<BallPainter> painter;
  Ref<StartZone> startZone;
  std::vector<Ref<MeshRenderer>> ambients;
  bool isListening = false;
  std::vector<Ref<Enemy>> activeEnemies;
  float EnemyDieDistance = 1.0f;
  float levelDistance = 0.0f;
  bool gameOver = false;
  int32_t currentLevelCount = 0;
  std::vector<Asset<Template>> levels;
  std::vector<Asset<Template>> randLevels;
  LevelInfo levelinfo;

  void Fields(FieldVisitor& v) override;
  // For the scene's controls: "NextLevel", "RestartLevel".
  std::span<const ComponentAction> Actions() const override;

  void Init();
  void StartNewLevel();
  void SelectLevel();
  void DebugStartLevel(int32_t index);
  void NextLevel();
  void RestartLevel();
  void Reset();
  void StartMove();
  void OnPlayerStartMove();
  void onLevelComplete(WinType wintype);
  void OnEnemyFinish();
  Ref<WallWayPoint> GetNextWallWaypoint();
  void DetectPlayer();
  void SetColor();
  void OnWallHit(NodeRef hittable);

  // The battle watch.
  void ListenProgression();
  void ListenEnemies();
  void AddEnemies(const std::vector<Ref<Enemy>>& enemy);
  void CheckPlayerState(const ColorInfo& info);

  // False when no level at all loaded at start: there is nothing to play.
  bool HasPlayableLevel() const;

  // The template the current level was built from; null before the first level.
  const Template* CurrentTemplate() const { return curTemplate_.get(); }
  // The current level's runner when it is a solo level, else null.
  RunningPlayer* SoloRunner() const;
  // Who runs the current level's route: its runner on a solo level, else the squad.
  Ref<RouteRunner> ActivePlayer() const;

 protected:
  // The start-up step: services, the debug picker, Init and the first level.
  void Start() override;
  void Update() override;

 private:
  void SkipDamagedLevels();
  Asset<Template> DrawRandomTemplate();
  Ref<Level> Build(const Asset<Template>& tmpl);
  // The squad or the level's runner takes the level, and the camera and the cut-scene follow.
  void InitPlayerOnLevel(Level& level);
  // The level's own tutorial line, over the numbered one.
  void ShowLevelTutorial();

  Ref<RouteRunner> cutScenePlayer_;  // the cut-scene's own player, as the scene set it

  Asset<Template> curTemplate_;
  long loadedFrame_ = -1;              // the frame the current level was loaded or restarted in
  std::vector<NodeRef> ballSnapshot_;  // reused every frame by ListenEnemies
  bool enemyFinished_ = false;         // the outcome on its way is an enemy's at the finish
};

}  // namespace ink
