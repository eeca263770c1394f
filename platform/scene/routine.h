// Routines: C++20 coroutines a component runs across frames, for steps that wait between
// their parts.
//
//   Routine Blink() {
//     for (;;) {
//       Toggle();
//       co_await NextFrame();        // resumes in the next frame's routine step
//       co_await WaitSeconds(0.5f);  // resumes once the scaled clock has run on that far
//     }
//   }
//   ...
//   StartRoutine(Blink());
//
// A routine belongs to the component that started it (Component::StartRoutine): it runs at
// once up to its first wait, then from the scene's routine step of each frame (after Update,
// before the tweens), until it returns. When its component stops being live (disabled, its
// node or an ancestor deactivated, or destroyed) the routine ends there and is never resumed,
// even if the component comes back; its locals are destroyed at that point.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "platform/scene/time.h"

namespace ink {

class Routine {
 public:
  struct promise_type {
    const Time* clock = nullptr;  // set when the routine is started
    long afterFrame = 0;          // resumes in a frame later than this one...
    double untilTime = 0.0;       // ...once the scaled clock has reached this

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    // Suspended until its component starts it, so nothing runs on a routine never started.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Game code does not throw; a routine that does is a fault to stop at, not to skip.
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Returned, or never made.
  bool Done() const { return !handle_ || handle_.done(); }
  // Its wait is over at this point of the clock.
  bool Ready(const Time& time) const {
    const promise_type& p = handle_.promise();
    return time.FrameCount() > p.afterFrame && time.TimeSinceStart() >= p.untilTime;
  }
  Handle handle() const { return handle_; }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

// `co_await NextFrame();` waits for the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    Routine::promise_type& p = h.promise();
    p.afterFrame = p.clock->FrameCount();
    p.untilTime = 0.0;
  }
  void await_resume() const noexcept {}
};

// `co_await WaitSeconds(s);` waits at least to the next frame, and until `s` seconds of scaled
// time have passed (a paused clock holds it).
struct WaitSeconds {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    Routine::promise_type& p = h.promise();
    p.afterFrame = p.clock->FrameCount();
    p.untilTime = p.clock->TimeSinceStart() + double(seconds);
  }
  void await_resume() const noexcept {}
};

}  // namespace ink
