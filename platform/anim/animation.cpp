#include "platform/anim/animation.h"

#include <algorithm>
#include <memory>

#include "platform/anim/animator.h"

namespace ink {

Animation& Animation::Of(Scene& scene) {
  if (Animation* a = scene.module<Animation>()) return *a;
  return scene.AddModule(std::make_unique<Animation>(scene));
}

void Animation::Add(Animator* animator) {
  if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) {
    animators_.push_back(animator);
  }
}

void Animation::Remove(Animator* animator) {
  std::erase(animators_, animator);
}

void Animation::LateFrame() {
  float dt = scene_.time().DeltaTime();
  // Sampling runs no game code, so the list cannot change under this walk.
  for (Animator* animator : animators_) animator->Advance(dt);
}

}  // namespace ink
