// The animation phase of the frame: after every LateUpdate, each live animator moves its
// clip time on and writes its bones, so the renderer that follows draws this frame's pose.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/scene/scene.h"

namespace ink {

class Animator;

class Animation : public SceneModule {
 public:
  // The scene's animation module, added on first use.
  static Animation& Of(Scene& scene);

  explicit Animation(Scene& scene) : scene_(scene) {}

  // Animators register themselves while live (OnEnable .. OnDisable).
  void Add(Animator* animator);
  void Remove(Animator* animator);
  size_t AnimatorCount() const { return animators_.size(); }

  void LateFrame() override;

 private:
  Scene& scene_;
  std::vector<Animator*> animators_;
};

}  // namespace ink
