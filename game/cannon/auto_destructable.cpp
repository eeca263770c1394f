#include "game/cannon/auto_destructable.h"

#include "platform/content/fields.h"
#include "platform/scene/scene.h"

namespace ink {

void AutoDestructable::Fields(FieldVisitor& v) {
  v("lifeTime", lifeTime, FieldRange{0, 3600});
  if (!v.IsReading()) v("curLifeTime", curLifeTime);
}

void AutoDestructable::Init(ReturnCallback setToPool) {
  SetToPool = std::move(setToPool);
}

void AutoDestructable::SetToPull() {
  curLifeTime = lifeTime;
  if (SetToPool) SetToPool(*this);
}

void AutoDestructable::Awake() {
  curLifeTime = lifeTime;
}

void AutoDestructable::OnEnable() {
  curLifeTime = lifeTime;
}

// The object goes back on the first frame that begins with a negative remaining time, so it
// stays out for a little more than lifeTime, never less.
void AutoDestructable::Update() {
  if (curLifeTime >= 0.0f) {
    curLifeTime -= scene().time().DeltaTime();
    return;
  }
  SetToPull();
}

}  // namespace ink
