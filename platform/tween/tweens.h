// Value animations of nodes and delayed calls, advanced once a frame after Update (the scene's
// AfterUpdate phase), on scaled or unscaled time. A tween captures its start value when it starts
// (after its delay), ends exactly on its target, then runs its completion. Killing it stops
// it where it is and its completion never runs. A tween whose node is destroyed stops
// silently.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/handles.h"
#include "platform/scene/math.h"
#include "platform/scene/scene.h"

namespace ink {

class Node;

enum class Ease { Linear = 0, OutQuad = 1, InOutSine = 2, OutCirc = 3 };

// The eased progress for a linear progress t in 0..1 (curves from tweeny).
float ApplyEase(Ease ease, float t);

struct TweenOptions {
  Ease ease = Ease::OutQuad;
  // Real time instead of scaled game time (waits between steps, UI).
  bool unscaled = false;
  float delay = 0.0f;
  std::function<void()> onComplete;
};

struct TweenHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsNull() const { return generation == 0; }
  friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};

class Tweens : public SceneModule {
 public:
  // The scene's tweens, added on first use.
  static Tweens& Of(Scene& scene);

  explicit Tweens(Scene& scene) : scene_(scene) {}

  // Each start call returns a null handle and starts nothing when the node is already gone.
  // Negative durations and delays count as 0; a duration of 0 ends at the first advance.

  // World position.
  TweenHandle Move(NodeRef node, Vec3 to, float duration, TweenOptions options = {});
  // Local y only.
  TweenHandle MoveLocalY(NodeRef node, float to, float duration, TweenOptions options = {});
  // World rotation, the shortest way round.
  TweenHandle Rotate(NodeRef node, Quat to, float duration, TweenOptions options = {});
  // Local scale.
  TweenHandle Scale(NodeRef node, Vec3 to, float duration, TweenOptions options = {});
  // Calls `call` after `delay` seconds (options.delay adds to it; options.onComplete runs
  // after the call, if set).
  TweenHandle DelayedCall(float delay, std::function<void()> call, TweenOptions options = {});

  // Stops a tween where it is; its completion does not run. A null or finished handle is fine.
  void Kill(TweenHandle handle);
  // Kills every tween of a node.
  void KillAll(NodeRef node);
  // True from the start call (delay included) until the tween completes or is killed. A
  // tween whose node was destroyed reads active until its next advance drops it.
  bool IsActive(TweenHandle handle) const;
  size_t ActiveCount() const { return activeCount_; }

  // Advances the scaled tweens by the frame's scaled time, then the unscaled ones.
  void AfterUpdate() override;
  // Advances every tween of the given clock by dt seconds.
  // Completions may start and kill tweens freely. A tween started during a pass first
  // advances in the next pass (so one started by a scaled completion already moves in the
  // same frame's unscaled pass).
  void Advance(float dt, bool unscaled);

 private:
  enum class Kind : uint8_t { Move, MoveLocalY, Rotate, Scale, Call };
  enum class Outcome : uint8_t { Running, Finished, Lost };
  struct Tween {
    Kind kind = Kind::Call;
    bool alive = false;
    bool started = false;
    uint32_t generation = 1;
    uint32_t bornPass = 0;  // the pass counter when it was added
    NodeRef node;
    float duration = 0.0f;
    double elapsed = 0.0;  // since the call, delay included; double so long sums stay exact
    TweenOptions options;
    Vec3 fromV{0.0f}, toV{0.0f};
    Quat fromQ = kQuatIdentity, toQ = kQuatIdentity;
    std::function<void()> call;
  };

  static Tween NodeTween(Kind kind, NodeRef node, float duration, TweenOptions options);
  TweenHandle Add(Tween tween);
  // Captures the start value (node is null for a delayed call).
  void Begin(Tween& t, Node* node);
  // Moves the tween on by dt and writes its value; runs no callbacks.
  Outcome Step(Tween& t, double dt);
  // Frees the slot: its handles go stale and its callbacks are dropped.
  void Release(uint32_t index);
  // Frees the slot, then runs its call and completion (the slot may be reused by then).
  void Complete(uint32_t index);

  Scene& scene_;
  std::vector<Tween> tweens_;
  std::vector<uint32_t> free_;
  size_t activeCount_ = 0;
  uint32_t pass_ = 0;
  bool advancing_ = false;
};

}  // namespace ink
