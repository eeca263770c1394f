// The scene's clocks. The fixed-step accumulator runs on scaled time, so slowing the game
// slows physics with it, and a long hitch owes at most a bounded number of steps.
#include "platform/scene/time.h"

#include <algorithm>
#include <cmath>

namespace ink {
namespace {

// Float sums of 1/60 land a hair below a whole step; count those as the step they meant.
constexpr float kStepTolerance = 1e-5f;

}  // namespace

int Time::BeginFrame(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
  unscaledDeltaTime_ = seconds;
  deltaTime_ = seconds * timeScale_;
  unscaledTime_ += seconds;
  realTime_ += seconds;
  time_ += deltaTime_;
  ++frameCount_;

  accumulator_ += deltaTime_;
  float owed = std::floor((accumulator_ + kStepTolerance) / kFixedDeltaTime);
  if (owed > float(kMaxFixedStepsPerFrame)) {
    // Steps beyond the cap are dropped rather than carried, or a slow frame would make the
    // next one slower still.
    accumulator_ = std::fmod(accumulator_, kFixedDeltaTime);
    return kMaxFixedStepsPerFrame;
  }
  accumulator_ = std::max(0.0f, accumulator_ - owed * kFixedDeltaTime);
  return int(owed);
}

void Time::HoldFrame(const Time& before) {
  deltaTime_ = 0.0f;
  unscaledDeltaTime_ = 0.0f;
  time_ = before.time_;
  unscaledTime_ = before.unscaledTime_;
  accumulator_ = before.accumulator_;
}

void Time::BeginPausedFrame(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
  unscaledDeltaTime_ = 0.0f;
  deltaTime_ = 0.0f;
  realTime_ += seconds;
  ++frameCount_;
}

}  // namespace ink
