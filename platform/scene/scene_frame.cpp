// The fixed pipeline of one scene frame: modules' phases, fixed steps, starts, updates and
// routines, the paused frame, the time each phase took, and destruction at the end.
#include <cassert>
#include <chrono>

#include "platform/scene/scene.h"

namespace ink {

void Scene::RunStarts() {
  // A Start may bring more components live; they start in the same walk.
  for (size_t i = 0; i < toStart_.size(); ++i) {
    Component* c = GetComponent(toStart_[i]);
    if (!c || !c->live_ || c->started_) continue;
    c->started_ = true;
    c->Start();
  }
  toStart_.clear();
}

void Scene::RunUpdates(bool late) {
  if (liveHoles_) CompactLive();
  if (++updatePass_ == 0) ++updatePass_;
  const uint32_t pass = updatePass_;
  // Careful: callbacks append to live_ while we walk it, so index, never iterators. The
  // pass stamp keeps a component that went off and on again from running twice; one that
  // has not started yet went live during this walk and starts next frame.
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (!c || !c->started_ || c->updatePass_ == pass) continue;
    c->updatePass_ = pass;
    if (late) {
      c->LateUpdate();
    } else {
      c->Update();
    }
  }
}

void Scene::CompactLive() {
  size_t kept = 0;
  for (Component* c : live_) {
    if (!c) continue;
    c->liveIndex_ = int32_t(kept);
    live_[kept++] = c;
  }
  live_.resize(kept);
  liveHoles_ = false;
}

void Scene::Tick(float seconds) {
  assert(!inTick_ && "Tick is not re-entrant");
  if (inTick_) return;
  EmptyGraveyard();
  inTick_ = true;
  // Modules may be added from a callback; index so the walk survives the vector growing.
  auto eachModule = [this](auto&& phase) {
    for (size_t i = 0; i < modules_.size(); ++i) phase(*modules_[i].second);
  };

  // A clock read between phases: a few dozen nanoseconds a frame.
  using Clock = std::chrono::steady_clock;
  Clock::time_point mark = Clock::now();
  auto lap = [this, &mark](FramePhase phase) {
    Clock::time_point now = Clock::now();
    timings_.seconds[int(phase)] = std::chrono::duration<double>(now - mark).count();
    mark = now;
  };

  const bool pausedAtStart = paused_;
  const Time before = time_;
  int steps = 0;
  if (pausedAtStart) {
    time_.BeginPausedFrame(seconds);
  } else {
    steps = time_.BeginFrame(seconds);
  }
  eachModule([this](SceneModule& m) {
    if (!paused_ || m.RunsWhilePaused()) m.BeginFrame();
  });
  lap(FramePhase::BeginFrame);
  if (paused_) {
    if (!pausedAtStart) time_.HoldFrame(before);
    timings_ = {};
    eachModule([](SceneModule& m) {
      if (m.RunsWhilePaused()) m.LateFrame();
    });
    lap(FramePhase::LateFrame);
    eachModule([](SceneModule& m) { m.Render(); });
    lap(FramePhase::Render);
    FlushDestroyed();
    inTick_ = false;
    return;
  }
  for (int step = 0; step < steps; ++step) {
    eachModule([](SceneModule& m) { m.FixedStep(Time::kFixedDeltaTime); });
    eachModule([](SceneModule& m) { m.AfterFixedStep(); });
    time_.EndFixedStep();
  }
  lap(FramePhase::FixedSteps);
  RunStarts();
  RunUpdates(false);
  RunRoutines();
  lap(FramePhase::Update);
  const double update = timings_.Of(FramePhase::Update);
  eachModule([](SceneModule& m) { m.AfterUpdate(); });
  lap(FramePhase::AfterUpdate);
  RunUpdates(true);
  lap(FramePhase::Update);
  timings_.seconds[int(FramePhase::Update)] += update;
  eachModule([](SceneModule& m) { m.LateFrame(); });
  lap(FramePhase::LateFrame);
  eachModule([](SceneModule& m) { m.Render(); });
  lap(FramePhase::Render);
  FlushDestroyed();
  lap(FramePhase::Destroy);
  inTick_ = false;
}

}  // namespace ink
