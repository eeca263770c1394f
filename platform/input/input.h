// The primary pointer (the first touch, or the mouse's first button on desktop): whether it
// went down, is held or came up this frame, and where it is. Events arrive from the app's SDL
// loop, from a script source or from the bot, and are applied together at the start of each
// frame, in order, so a tap shorter than a frame still reads as pressed and released.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/input/pointer_event.h"
#include "platform/scene/scene.h"

namespace ink {

class Input : public SceneModule {
 public:
  // The scene's input, added on first use.
  static Input& Of(Scene& scene);

  explicit Input(Scene& scene) : scene_(scene) {}

  bool Pressed() const { return pressed_; }
  bool Held() const { return held_; }
  bool Released() const { return released_; }
  // Pixels, origin bottom left; where the pointer was last seen.
  Vec2 Position() const { return position_; }

  // This frame's events as they were applied. A down while already held counts as a move
  // and an up while not held is dropped, so the list always alternates down .. up.
  std::span<const PointerEvent> FrameEvents() const { return frameEvents_; }

  // Queues an event for the start of the next frame.
  void Push(const PointerEvent& event) { pending_.push_back(event); }
  // Polled every frame after the pushed events are taken; null stops polling.
  void SetSource(std::unique_ptr<PointerSource> source) { source_ = std::move(source); }
  PointerSource* Source() const { return source_.get(); }

  void BeginFrame() override;
  bool RunsWhilePaused() const override { return true; }

 private:
  void Apply(PointerEvent event);

  Scene& scene_;
  std::unique_ptr<PointerSource> source_;
  std::vector<PointerEvent> pending_;
  std::vector<PointerEvent> frameEvents_;
  Vec2 position_{0.0f};
  bool pressed_ = false;
  bool held_ = false;
  bool released_ = false;
};

}  // namespace ink
