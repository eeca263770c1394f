// The autoplay bot: a player made of code, for headless runs and demos. It reads the scene the
// way a player reads the screen (where the squad or the solo runner runs, which wall is unpainted,
// where the ground is bare, who is running for the finish) and answers only through the pointer: a
// tap to start, drags on the aim pad to move the crosshair, the finger held down to fire, and taps
// on the outcome panels' buttons. It never changes the game's state itself.
#pragma once

#include <optional>
#include <vector>

#include "game/flow/level_manager.h"
#include "platform/input/pointer_event.h"
#include "platform/scene/scene.h"

namespace ink {

class Autoplay final : public PointerSource {
 public:
  struct Options {
    bool shootEnemies = true;  // off: the bot leaves the enemies alone (a test of losing)
    int maxAttempts = 3;       // tries at one level before it gives up and stops
    // Wins after which it stops (soak runs chain hundreds of levels); 0: once it has won
    // every shipped level template.
    int levels = 0;
  };

  Autoplay(Scene& scene, Options options);
  explicit Autoplay(Scene& scene) : Autoplay(scene, Options{}) {}

  void Poll(double now, std::vector<PointerEvent>& out) override;

  // True once every shipped level template has been won, or Options::levels wins were had
  // (or a level beat the bot maxAttempts times); the runner then ends the run.
  bool Finished() const { return finished_; }

 private:
  struct Target {
    Vec3 point{0.0f};
    Vec3 velocity{0.0f};  // of a moving target, to lead it
    bool ground = false;  // a patch of ground: marked as handled once shot at
  };
  // What the ground check needs of whoever runs the route.
  struct RunView {
    Vec3 from{0.0f};            // the node that runs the route
    std::vector<Vec3> offsets;  // where each character on the run stands relative to it
    Ref<WallWayPoint> curWp;
    bool inTheOpen = false;  // running to a wall's first stop or to the finish
    float startLine = 0.0f;  // ground up to here is safe
  };
  struct Pending {
    Vec3 point;
    double until;
  };

  LevelManager* Manager();
  void OnOutcome(double now, std::vector<PointerEvent>& out);
  void Press(Vec2 at, std::vector<PointerEvent>& out);
  void Release(std::vector<PointerEvent>& out);
  void Aim(double now, std::vector<PointerEvent>& out);
  std::optional<Target> ChooseTarget(double now);
  std::optional<Target> EnemyTarget();
  std::optional<Target> BystanderTarget(float ahead);
  std::optional<Target> WallTarget(float ahead);
  std::optional<Target> GroundTarget(double now, float ahead);
  // The squad's members or the runner, where they stand; null when nobody can be hurt.
  std::optional<RunView> ViewRun();
  // The node that runs the current level's route: the squad's, or a solo level's runner's.
  const Node* Runner();
  // Stops still to run after the squad's current one, in route order (the finish last).
  std::vector<Ref<WallWayPoint>> RouteAhead();
  // Where the crosshair has to sit for a ball to land on `target`; null when out of reach.
  std::optional<Vec2> CrosshairFor(const Target& target);
  bool Painted(Vec3 p, double now) const;

  Scene& scene_;
  Options options_;
  Ref<LevelManager> manager_;
  bool held_ = false;
  Vec2 finger_{0.0f};
  double outcomeSince_ = -1.0;
  int attempts_ = 0;
  int lastLevel_ = -1;
  int firstLevel_ = -1;           // the level number of the first outcome the bot saw
  std::vector<std::string> won_;  // templates won so far
  int wins_ = 0;
  int wonLevel_ = -1;  // the level number last counted as a win
  bool finished_ = false;
  double loadedSince_ = -1.0;      // when the bot first saw the level waiting for its tap
  double onTargetSince_ = -1.0;    // when the crosshair last came to rest on the target
  std::vector<Pending> pending_;   // ground shot at, its paint still in the air
  std::optional<float> ballMass_;  // read once from a ball of the pool
};

}  // namespace ink
