#include "game/game_components.h"

#include "game/camera/camera_follow.h"
#include "game/camera/camera_kick.h"
#include "game/camera/pixel_size_oscillator.h"
#include "game/camera/pixelation_post.h"
#include "game/camera/pixelation_transition.h"
#include "game/camera/rotate.h"
#include "game/camera/scale_pulse.h"
#include "game/camera/simple_oscillator.h"
#include "game/camera/snap_to_main_cam.h"
#include "game/camera/test_routine.h"
#include "game/cannon/auto_destructable.h"
#include "game/cannon/bullet.h"
#include "game/cannon/bullet_pool.h"
#include "game/cannon/cannon_controller.h"
#include "game/cannon/custom_input.h"
#include "game/cannon/paint_particle.h"
#include "game/cannon/particle_pool.h"
#include "game/enemies/army.h"
#include "game/enemies/army_container.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_paint_marks.h"
#include "game/flow/die_cut_scene.h"
#include "game/flow/level.h"
#include "game/flow/level_environment.h"
#include "game/flow/level_manager.h"
#include "game/flow/start_zone.h"
#include "game/squad/player_squad.h"
#include "game/squad/player_unit.h"
#include "game/squad/recruit_pop.h"
#include "game/squad/running_player.h"
#include "game/squad/wall_countdown_ring.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/pause_panel.h"
#include "game/ui/start_panel.h"
#include "game/ui/ui_lose_panel.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_win_panel.h"
#include "game/walls/ball_painter.h"
#include "game/walls/finish.h"
#include "game/walls/wall.h"
#include "game/walls/wall_paint_spread.h"
#include "game/walls/wall_way_point.h"
#include "platform/content/component_registry.h"

namespace ink {

void RegisterGameComponents(ComponentRegistry& registry) {
  // The level flow: the manager, a level's root, its decoration, the start area, the cut-scene.
  registry.Register<LevelManager>();
  registry.Register<Level>();
  registry.Register<LevelEnvironment>();
  registry.Register<StartZone>();
  registry.Register<DieCutScene>();
  // Squad characters.
  registry.Register<PlayerUnit>();
  registry.Register<PlayerSquad>();
  // The single runner of a solo level.
  registry.Register<RunningPlayer>();
  // Walls, their stops, the finish and the ground painter.
  registry.Register<Wall>();
  registry.Register<WallWayPoint>();
  registry.Register<Finish>();
  registry.Register<BallPainter>();
  // Projectiles and their pools.
  registry.Register<AutoDestructable>();
  registry.Register<Bullet>();
  registry.Register<PaintParticle>();
  registry.Register<BulletPool>();
  registry.Register<ParticlePool>();
  // The drag pad.
  registry.Register<CustomInput>();
  registry.Register<CannonController>();
  // The follow camera.
  registry.Register<CameraFollow>();
  // Screen and decoration effects: the pixelation post and what animates it, the overlay
  // camera, the movers and spinners of decoration, and the routine tool for authors.
  registry.Register<PixelationPost>();
  registry.Register<PixelSizeOscillator>();
  registry.Register<PixelationTransition>();
  registry.Register<SnapToMainCam>();
  registry.Register<SimpleOscillator>();
  registry.Register<Rotate>();
  registry.Register<TestRoutine>();
  // The level's screen-space interface.
  registry.Register<UiManager>();
  registry.Register<InGamePanel>();
  registry.Register<UiWinPanel>();
  registry.Register<UiLosePanel>();
  registry.Register<StartPanel>();
  registry.Register<PausePanel>();
  registry.Register<PauseButton>();
  // Enemy soldiers and the groups they wait in.
  registry.Register<Enemy>();
  registry.Register<Army>();
  registry.Register<ArmyContainer>();
  // Feedback for the eye alone: the wall's countdown, the spread of a wall's paint, paint on
  // a fallen soldier, a recruit's pop, the camera's kick and throbbing markers.
  registry.Register<WallCountdownRing>();
  registry.Register<WallPaintSpread>();
  registry.Register<EnemyPaintMarks>();
  registry.Register<RecruitPop>();
  registry.Register<CameraKick>();
  registry.Register<ScalePulse>();
}

}  // namespace ink
