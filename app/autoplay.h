// The autoplay bot: a player made of code, for headless runs, demos and playtests. It reads the
// scene the way a player reads the screen (where the squad or the solo runner runs, which wall is
// unpainted, where the ground is bare, who is running for the finish) and answers only through the
// pointer: a tap to start, drags on the aim pad to move the crosshair, the finger held down to
// fire, and taps on the outcome panels' buttons. It never changes the game's state itself. Below
// the expert skill it plays with a person's limits (bot_skill.h; autoplay_skill.cpp).
#pragma once

#include <optional>
#include <vector>

#include "app/bot_skill.h"
#include "game/flow/level_manager.h"
#include "platform/input/pointer_event.h"
#include "platform/scene/scene.h"
#include "platform/services/random.h"

namespace ink {

// Every skill aims at a character's chest, this high above its feet, not at its feet.
inline constexpr float kAimHeight = 1.0f;

class Autoplay final : public PointerSource {
 public:
  struct Options {
    bool shootEnemies = true;  // off: the bot leaves the enemies alone (a test of losing)
    int maxAttempts = 3;       // tries at one level before it gives up and stops
    // Wins after which it stops (soak runs chain hundreds of levels); 0: once it has won
    // every shipped level template.
    int levels = 0;
    // On: the run is one attempt at the level loaded first; the bot stops at its outcome.
    bool oneAttempt = false;
    BotSkill skill = kExpert;
    uint64_t seed = 1;  // of the bot's own random stream (a skill's aim error), not the game's
  };

  Autoplay(Scene& scene, Options options);
  explicit Autoplay(Scene& scene) : Autoplay(scene, Options{}) {}

  void Poll(double now, std::vector<PointerEvent>& out) override;

  // True once every shipped level template has been won, or Options::levels wins were had
  // (or a level beat the bot maxAttempts times); the runner then ends the run.
  bool Finished() const { return finished_; }
  // The point the bot means its balls to land on this frame (its target, before any aim
  // error); none while it has no target or is still reacting to one.
  std::optional<Vec3> AimingAt() const { return aimingAt_; }

 private:
  struct Target {
    Vec3 point{0.0f};
    Vec3 velocity{0.0f};  // of a moving target, to lead it
    bool ground = false;  // a patch of ground: marked as handled once shot at
    NodeRef node;         // the enemy, wall or bystander aimed at; none for ground
    bool enemy = false;
  };
  // What a person's eye is on: one target at a time, noticed after a reaction, aimed at with
  // an error that shrinks while it stays there.
  struct Attention {
    Target target;
    double settledAt = 0.0;  // the reaction ends and the hand starts to move
    Vec2 error{0.0f};        // normal draws: the aim error in units of its spread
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
  // A skill below the expert's: the target attention is on, with its aim error added, or none
  // while the bot is still reacting to it.
  std::optional<Target> AttendTarget(double now);
  // The target still worth aiming at as it stands now; none once it is done or out of reach.
  std::optional<Target> StillTarget(const Target& was, double now);
  void Notice(const Target& target, double now);
  // The point to aim at instead of the target, off by the attention's error.
  Vec3 AimedPoint(const Target& target, double now);
  // The drag step as far as a person's hand moves it since the last poll.
  Vec2 LimitDrag(Vec2 step) const;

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
  Random random_;
  std::optional<Attention> attention_;
  double lastPoll_ = 0.0;
  double pollGap_ = 0.0;  // seconds since the poll before this one
  double pressAt_ = 0.0;  // the finger, lifted, comes down again no sooner than this
  std::optional<Vec3> aimingAt_;
};

}  // namespace ink
