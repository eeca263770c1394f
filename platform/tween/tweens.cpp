// The scene's tweens: a slot array of running moves, rotations, scalings and delayed calls,
// advanced once per clock per frame. Callbacks run only after their slot is freed, so a
// completion may start or kill anything, itself included.
#include "platform/tween/tweens.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

#include <tweeny/easing.h>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

namespace {

// Frame times are summed floats; a tween this close to its end counts as ended, so a 1-s
// tween at 50 frames of 0.02 s ends on frame 50 and not 51.
constexpr double kEndSlack = 1e-5;

}  // namespace

Tweens& Tweens::Of(Scene& scene) {
  if (Tweens* tweens = scene.module<Tweens>()) return *tweens;
  return scene.AddModule(std::make_unique<Tweens>(scene));
}

void Tweens::AfterUpdate() {
  Advance(scene_.time().DeltaTime(), false);
  Advance(scene_.time().UnscaledDeltaTime(), true);
}

float ApplyEase(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // NaN too
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return tweeny::easing::linear.run(t, 0.0f, 1.0f);
    case Ease::OutQuad:
      return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::InOutSine:
      return tweeny::easing::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Ease::OutCirc:
      return tweeny::easing::circularOut.run(t, 0.0f, 1.0f);
  }
  return t;
}

Tweens::Tween Tweens::NodeTween(Kind kind, NodeRef node, float duration, TweenOptions options) {
  Tween t;
  t.kind = kind;
  t.node = node;
  t.duration = duration;
  t.options = std::move(options);
  return t;
}

TweenHandle Tweens::Move(NodeRef node, Vec3 to, float duration, TweenOptions options) {
  Tween t = NodeTween(Kind::Move, node, duration, std::move(options));
  t.toV = to;
  return Add(std::move(t));
}

TweenHandle Tweens::MoveLocalY(NodeRef node, float to, float duration, TweenOptions options) {
  Tween t = NodeTween(Kind::MoveLocalY, node, duration, std::move(options));
  t.toV.y = to;
  return Add(std::move(t));
}

TweenHandle Tweens::Rotate(NodeRef node, Quat to, float duration, TweenOptions options) {
  Tween t = NodeTween(Kind::Rotate, node, duration, std::move(options));
  t.toQ = to;
  return Add(std::move(t));
}

TweenHandle Tweens::Scale(NodeRef node, Vec3 to, float duration, TweenOptions options) {
  Tween t = NodeTween(Kind::Scale, node, duration, std::move(options));
  t.toV = to;
  return Add(std::move(t));
}

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> call, TweenOptions options) {
  Tween t;
  t.kind = Kind::Call;
  t.duration = delay;
  t.options = std::move(options);
  t.call = std::move(call);
  return Add(std::move(t));
}

void Tweens::Kill(TweenHandle handle) {
  if (IsActive(handle)) Release(handle.index);
}

void Tweens::KillAll(NodeRef node) {
  // Delayed calls carry the null node; they are nobody's to kill here.
  if (node.IsNull()) return;
  for (uint32_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i].alive && tweens_[i].node == node) Release(i);
  }
}

bool Tweens::IsActive(TweenHandle handle) const {
  if (handle.IsNull() || handle.index >= tweens_.size()) return false;
  const Tween& t = tweens_[handle.index];
  return t.alive && t.generation == handle.generation;
}

void Tweens::Advance(float dt, bool unscaled) {
  assert(!advancing_ && "Advance called from a tween callback");
  advancing_ = true;
  ++pass_;
  const double step = dt > 0.0f ? dt : 0.0;
  // Careful: callbacks may grow tweens_ and free or reuse any slot, so walk by index and
  // look the slot up again after every call. Slots filled during this pass carry this pass
  // number and wait for the next one.
  for (uint32_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = tweens_[i];
    if (!t.alive || t.options.unscaled != unscaled || t.bornPass == pass_) continue;
    switch (Step(t, step)) {
      case Outcome::Running:
        break;
      case Outcome::Finished:
        Complete(i);
        break;
      case Outcome::Lost:
        Release(i);
        break;
    }
  }
  advancing_ = false;
}

TweenHandle Tweens::Add(Tween tween) {
  if (tween.kind != Kind::Call && !scene_.Get(tween.node)) return {};
  tween.alive = true;
  tween.started = false;
  tween.elapsed = 0.0;
  tween.bornPass = pass_;
  // max(0, NaN) is 0, so a NaN time counts as none.
  tween.duration = std::max(0.0f, tween.duration);
  tween.options.delay = std::max(0.0f, tween.options.delay);

  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
    tween.generation = tweens_[index].generation;
    tweens_[index] = std::move(tween);
  } else {
    index = static_cast<uint32_t>(tweens_.size());
    tweens_.push_back(std::move(tween));
    free_.reserve(tweens_.capacity());  // so Release never allocates
  }
  ++activeCount_;
  return {index, tweens_[index].generation};
}

void Tweens::Begin(Tween& t, Node* node) {
  switch (t.kind) {
    case Kind::Move:
      t.fromV = node->Position();
      break;
    case Kind::MoveLocalY:
      t.fromV.y = node->LocalPosition().y;
      break;
    case Kind::Rotate:
      t.fromQ = node->Rotation();
      break;
    case Kind::Scale:
      t.fromV = node->LocalScale();
      break;
    case Kind::Call:
      break;
  }
  t.started = true;
}

Tweens::Outcome Tweens::Step(Tween& t, double dt) {
  Node* node = nullptr;
  if (t.kind != Kind::Call) {
    node = scene_.Get(t.node);
    if (!node) return Outcome::Lost;
  }
  t.elapsed += dt;
  const double delay = t.options.delay;
  if (t.elapsed + kEndSlack < delay) return Outcome::Running;
  if (!t.started) Begin(t, node);

  const double run = std::max(0.0, t.elapsed - delay);
  const bool end = run + kEndSlack >= t.duration;
  const float e = end ? 1.0f : ApplyEase(t.options.ease, static_cast<float>(run / t.duration));
  // The end writes the target itself, not a blend that lands a rounding error off it.
  const bool exact = e >= 1.0f;
  switch (t.kind) {
    case Kind::Move:
      node->SetPosition(exact ? t.toV : t.fromV + (t.toV - t.fromV) * e);
      break;
    case Kind::MoveLocalY: {
      // Only y: x and z stay whatever else has set them meanwhile.
      Vec3 p = node->LocalPosition();
      p.y = exact ? t.toV.y : Lerp(t.fromV.y, t.toV.y, e);
      node->SetLocalPosition(p);
      break;
    }
    case Kind::Rotate:
      node->SetRotation(exact ? t.toQ : Slerp(t.fromQ, t.toQ, e));
      break;
    case Kind::Scale:
      node->SetLocalScale(exact ? t.toV : t.fromV + (t.toV - t.fromV) * e);
      break;
    case Kind::Call:
      break;
  }
  return end ? Outcome::Finished : Outcome::Running;
}

void Tweens::Release(uint32_t index) {
  Tween& t = tweens_[index];
  t.alive = false;
  t.call = nullptr;
  t.options.onComplete = nullptr;
  if (++t.generation == 0) t.generation = 1;  // 0 is the null handle
  free_.push_back(index);
  --activeCount_;
}

void Tweens::Complete(uint32_t index) {
  std::function<void()> call = std::move(tweens_[index].call);
  std::function<void()> done = std::move(tweens_[index].options.onComplete);
  Release(index);
  if (call) call();
  if (done) done();
}

}  // namespace ink
