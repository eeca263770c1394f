/*
 * Closes a route once, for the squad or for an enemy, and plays the finish effects in the matching
 * colour. Awake saves the start colour of each emitter, and PlayEffects and Reset use that list to
 * undo an enemy's recolouring. Both kinds of arrival share isFinished: after the squad's,
 * OnEnemyFinish returns false until Reset opens the finish again.
 */
#include "game/walls/finish.h"

#include "platform/scene/scene.h"
#include "platform/services/random.h"

namespace ink {

void Finish::Fields(FieldVisitor& v) {
  WallWayPoint::Fields(v);
  v("playersPoints", playersPoints);
  v("finishPs", finishPs);
  if (!v.IsReading()) v("isFinished", isFinished);
  v("mr", mr);
  v("enemyColor", enemyColor);
}

void Finish::Awake() {
  WallWayPoint::Awake();
  for (Ref<ParticleEmitter> effect : finishPs) {
    // A reference that finds no emitter still adds an entry, white, so effectColors_ keeps the
    // same indices as finishPs.
    const ParticleEmitter* e = scene().Get(effect);
    effectColors_.push_back(e ? e->startColor : Rgba{1.0f, 1.0f, 1.0f, 1.0f});
  }
}

void Finish::Init(std::function<void()> onEnemyFinish_, const ColorInfo& levelColor) {
  onEnemyFinish = std::move(onEnemyFinish_);
  for (Ref<MeshRenderer> renderer : mr) {
    if (MeshRenderer* r = scene().Get(renderer)) r->SetSharedMaterial(0, levelColor.colorMat);
  }
}

void Finish::Init(int32_t index_, bool isSingle_, const SessionInfo& info, Ref<Wall> wall_) {
  WallWayPoint::Init(index_, isSingle_, info, wall_);
  isFinish = true;
}

void Finish::OnWayPointCome() {
  isFinished = true;
  PlayEffects(nullptr);
}

void Finish::Reset() {
  isFinished = false;
  for (size_t i = 0; i < finishPs.size(); ++i) {
    ParticleEmitter* e = scene().Get(finishPs[i]);
    if (!e) continue;
    e->Clear();
    if (i < effectColors_.size()) e->SetStartColor(effectColors_[i]);
  }
  WallWayPoint::Reset();
}

bool Finish::OnEnemyFinish() {
  if (isFinished) return false;
  // Set before the hook runs, so another arrival reported from inside it returns false and cannot
  // call the hook a second time.
  isFinished = true;
  PlayEffects(&enemyColor);
  if (onEnemyFinish) onEnemyFinish();
  return true;
}

// Null: each effect in its own colour.
void Finish::PlayEffects(const Rgba* color) {
  for (size_t i = 0; i < finishPs.size(); ++i) {
    ParticleEmitter* e = scene().Get(finishPs[i]);
    if (!e) continue;
    if (color) {
      e->SetStartColor(*color);
    } else if (i < effectColors_.size()) {
      e->SetStartColor(effectColors_[i]);
    }
    e->Play();
  }
}

NodeRef Finish::GetRandomFinishPoint() {
  if (playersPoints.empty()) return {};
  return playersPoints[size_t(scene().random().Range(0, int(playersPoints.size())))];
}

}  // namespace ink
