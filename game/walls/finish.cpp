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
  for (Ref<ParticleEmitter> effect : finishPs) {
    if (ParticleEmitter* e = scene().Get(effect)) e->Play();
  }
}

void Finish::Reset() {
  isFinished = false;
  WallWayPoint::Reset();
}

bool Finish::OnEnemyFinish() {
  if (isFinished) return false;
  OnWayPointCome();
  if (onEnemyFinish) onEnemyFinish();
  return true;
}

NodeRef Finish::GetRandomFinishPoint() {
  if (playersPoints.empty()) return {};
  return playersPoints[size_t(scene().random().Range(0, int(playersPoints.size())))];
}

}  // namespace ink
