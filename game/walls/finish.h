// The last stop of every route. Whoever gets here first closes it: the squad (the level is
// won) or an enemy (the level is lost, once, however many follow). Its effects play for
// either, in their own colours for the squad and in the enemies' colour for an enemy.
#pragma once

#include <functional>
#include <vector>

#include "game/walls/wall_way_point.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"

namespace ink {

class Finish : public WallWayPoint {
  INK_COMPONENT(Finish)
 public:
  std::vector<NodeRef> playersPoints;  // where enemies run to; at least one
  std::vector<Ref<ParticleEmitter>> finishPs;
  std::function<void()> onEnemyFinish;
  bool isFinished = false;
  std::vector<Ref<MeshRenderer>> mr;           // decorations in the level colour
  Rgba enemyColor{0.55f, 0.06f, 0.08f, 1.0f};  // the effects when an enemy closes it

  void Fields(FieldVisitor& v) override;

  using WallWayPoint::Init;
  // At level start: the manager's hook for an enemy arriving first, and the level colour.
  void Init(std::function<void()> onEnemyFinish, const ColorInfo& levelColor);
  void Init(int32_t index, bool isSingle, const SessionInfo& info, Ref<Wall> wall) override;
  // Closes the finish and plays its effects; releases no army.
  void OnWayPointCome() override;
  // Also drops the effects still in the air: a restart starts from a quiet finish.
  void Reset() override;

  // By an enemy at its finish point: true when this arrival closed the finish.
  bool OnEnemyFinish();
  // One of playersPoints at random; null when there are none (a content fault).
  NodeRef GetRandomFinishPoint();

 protected:
  void Awake() override;

 private:
  void PlayEffects(const Rgba* color);

  std::vector<Rgba> effectColors_;  // each effect's own colour, as the content gave it
};

}  // namespace ink
