// The two tweens that carry a route runner (the squad, the single runner) from stop to stop:
// the wait at a stop, and the run to the next one at a steady speed. Each calls `then` on the
// runner found again by its handle, so a runner destroyed meanwhile is left alone.
#pragma once

#include <glm/geometric.hpp>

#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"

namespace ink {

// Waits count real time: a slowed game does not hold the runner longer.
template <class T>
TweenHandle WaitThen(T& runner, float delay, void (T::*then)()) {
  Scene* s = &runner.scene();
  Ref<T> self = Scene::RefTo(runner);
  return Tweens::Of(*s).DelayedCall(delay,
                                    [s, self, then] {
                                      if (T* r = s->Get(self)) (r->*then)();
                                    },
                                    {.unscaled = true});
}

template <class T>
TweenHandle RunThen(T& runner, Vec3 to, float speed, void (T::*then)()) {
  Scene* s = &runner.scene();
  Ref<T> self = Scene::RefTo(runner);
  float seconds = glm::distance(runner.node().Position(), to) / speed;
  return Tweens::Of(*s).Move(runner.NodeHandle(), to, seconds,
                             {.ease = Ease::Linear, .onComplete = [s, self, then] {
                                if (T* r = s->Get(self)) (r->*then)();
                              }});
}

}  // namespace ink
