// One enemy soldier. Once its group is shown it runs over the navmesh to a finish point it
// picked at level start; the first soldier there closes the finish (the level is lost) and
// dances. Hit by paint it drops as a ragdoll, thrown sideways and up, or sends up an angel;
// the body fades out a few seconds later and then leaves the world (no contact, no ray).
#pragma once

#include "game/core/route_runner.h"
#include "game/core/types.h"
#include "game/squad/character_base.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/tween/tweens.h"

namespace ink {

class Finish;

class Enemy : public CharacterBase {
  INK_COMPONENT(Enemy)
 public:
  // Out of ten deaths, draws from this up release the angel instead of a push.
  static constexpr int kAngelDraw = 7;
  // Out of ten pushes, draws above this throw the body towards +x, the rest towards -x.
  static constexpr int kRightDraw = 5;
  // The angel rises to this local height, in metres, over kAngelRiseTime seconds.
  static constexpr float kAngelRiseHeight = 15.0f;
  static constexpr float kAngelRiseTime = 5.0f;
  float speed = 3.2f;  // m/s, handed to the agent at Init
  Ref<NavAgent> agent;
  Ref<RouteRunner> target;
  Ref<ParticleEmitter> angelBlast;
  NodeRef angelForm;  // hidden but while it rises
  Vec3 startPose{0.0f};
  Ref<Collider> col;
  Vec3 angelStartPose{0.0f};
  NodeRef followingPoint;  // the finish point this soldier runs to
  Ref<Finish> finish;
  ColorInfo levelColorInfo;
  TweenHandle angelTween;
  bool finished = false;        // has reached its point and told the finish
  float FinishDistance = 0.8f;  // metres from followingPoint that count as arrived

  void Fields(FieldVisitor& v) override;

  // At every level start, by its group.
  void Init(Ref<RouteRunner> target, const ColorInfo& info, Ref<Finish> finish);
  void SetLookRotation();
  void StartMove() override;
  void Reset() override;
  void Die(Vec3 direction) override;
  void CheckFinish();
  void ShowAngel();
  void ResetAngelForm();

 protected:
  void Update() override;

 private:
  void SetAgentEnabled(bool enabled);
};

}  // namespace ink
