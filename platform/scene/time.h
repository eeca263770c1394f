// The scene's clocks: scaled frame time for movement and countdowns, unscaled real time for
// waits and UI, and the fixed-step clock physics runs on.
#pragma once

namespace ink {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr int kMaxFixedStepsPerFrame = 8;
  static constexpr float kMaxTimeScale = 100.0f;

  float DeltaTime() const { return deltaTime_; }                  // scaled, this frame
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }  // real, this frame
  double TimeSinceStart() const { return time_; }                 // scaled, summed
  double UnscaledTime() const { return unscaledTime_; }           // real, summed
  // Real time summed through pauses too: the clock of input scripts and the pause panel.
  double RealTime() const { return realTime_; }
  double FixedTime() const { return fixedTime_; }  // fixed steps taken x step
  float FixedDeltaTime() const { return kFixedDeltaTime; }
  long FrameCount() const { return frameCount_; }

  float TimeScale() const { return timeScale_; }
  // Clamped to 0..kMaxTimeScale; anything that is not a number pauses.
  void SetTimeScale(float scale) {
    timeScale_ = scale > 0.0f ? (scale < kMaxTimeScale ? scale : kMaxTimeScale) : 0.0f;
  }

  // Frames per second the windowed loop aims for; 0 or less means "as fast as vsync allows".
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

 private:
  friend class Scene;

  // Starts a frame of `seconds` real time; returns how many fixed steps it owes.
  int BeginFrame(float seconds);
  // A frame of a paused game: both game clocks stand still, only the real clock moves.
  void BeginPausedFrame(float seconds);
  // The frame began as a running one but was paused before the game saw it: its game time is
  // taken back, so the game resumes from exactly where it stood.
  void HoldFrame(const Time& before);
  void EndFixedStep() { fixedTime_ += kFixedDeltaTime; }

  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  double realTime_ = 0.0;
  double fixedTime_ = 0.0;
  float accumulator_ = 0.0f;
  float timeScale_ = 1.0f;
  int targetFrameRate_ = 0;
  long frameCount_ = 0;
};

}  // namespace ink
