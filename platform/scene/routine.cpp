// The scene's side of routines: starting one on its component, the routine step of the
// frame, and ending a component's routines when it stops being live.
#include "platform/scene/routine.h"

#include <algorithm>
#include <string>

#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {

void Component::StartRoutine(Routine routine) {
  if (routine.Done() || !scene_) return;
  if (!live_) {
    scene_->log().Error("scene", "StartRoutine(" + std::string(TypeName()) +
                                     "): the component is not live; the routine does not run");
    return;
  }
  routine.handle().promise().clock = &scene_->time();
  routines_.push_back(std::move(routine));
  if (!routineListed_) {
    routineListed_ = true;
    scene_->routineOwners_.push_back(Handle());
  }
  scene_->ResumeRoutine(*this, routines_.size() - 1);
  std::erase_if(routines_, [](const Routine& r) { return r.Done(); });
}

void Component::StopRoutines() {
  if (scene_) scene_->EndRoutines(*this);
}

// A routine that ends while it is running (it disabled its own component, say) cannot have
// its frame destroyed under it: that waits until its resume has returned.
void Scene::EndRoutines(Component& c) {
  for (Routine& r : c.routines_) {
    if (std::find(resuming_.begin(), resuming_.end(), r.handle()) != resuming_.end()) {
      endedRunning_.push_back(std::move(r));
    }
  }
  c.routines_.clear();
}

void Scene::ResumeRoutine(Component& c, size_t index) {
  Routine::Handle handle = c.routines_[index].handle();
  resuming_.push_back(handle);
  {
    // What the routine destroys goes once it is suspended again, not under it.
    Dispatch dispatch(*this);
    handle.resume();
    resuming_.pop_back();
  }
  std::erase_if(endedRunning_, [this](const Routine& r) {
    return std::find(resuming_.begin(), resuming_.end(), r.handle()) == resuming_.end();
  });
}

void Scene::RunRoutines() {
  // Index walks: a routine may start routines, on its own component or on others.
  for (size_t i = 0; i < routineOwners_.size(); ++i) {
    Component* c = GetComponent(routineOwners_[i]);
    if (!c) continue;
    for (size_t k = 0; k < c->routines_.size() && c->live_; ++k) {
      const Routine& r = c->routines_[k];
      if (!r.Done() && r.Ready(time_)) ResumeRoutine(*c, k);
    }
    std::erase_if(c->routines_, [](const Routine& r) { return r.Done(); });
  }
  std::erase_if(routineOwners_, [this](ComponentRef ref) {
    Component* c = GetComponent(ref);
    if (c && !c->routines_.empty()) return false;
    if (c) c->routineListed_ = false;
    return true;
  });
}

}  // namespace ink
