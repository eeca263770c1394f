// The base of every pooled object (paint balls, splash effects): it counts down its time out
// of the pool and hands itself back through the callback its pool installed.
#pragma once

#include <functional>

#include "platform/scene/component.h"

namespace ink {

class AutoDestructable : public Component {
  INK_COMPONENT(AutoDestructable)
 public:
  using ReturnCallback = std::function<void(AutoDestructable&)>;

  ReturnCallback SetToPool;  // installed by the pool; empty until then
  float lifeTime = 2.0f;     // seconds an object may stay out of its pool
  float curLifeTime = 2.0f;  // seconds left

  void Fields(FieldVisitor& v) override;

  void Init(ReturnCallback setToPool);
  // Ends the outing now: a full lifetime again, and back to the pool.
  void SetToPull();

 protected:
  void Awake() override;
  // Being lent is being activated, so this is where a new outing starts.
  void OnEnable() override;
  void Update() override;
};

}  // namespace ink
