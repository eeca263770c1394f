// How a wall takes its paint on screen: the colour spreads over the face from where the ball
// struck, then the painted wall gives a short punch and a burst in the level colour. The
// wall is painted, for the game, by that first hit as before; this only draws the moment.
// It sits on the wall's mesh node, which hears the ball's contact.
#pragma once

#include <vector>

#include "game/walls/wall.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_emitter.h"
#include "platform/scene/component.h"
#include "platform/tween/tweens.h"

namespace ink {

class WallPaintSpread : public Component {
  INK_COMPONENT(WallPaintSpread)
 public:
  Asset<Mesh> coverMesh;          // the box the colour is drawn with, over the wall's own
  Asset<Material> coverMaterial;  // lit like the wall; coloured here
  Ref<ParticleEmitter> burst;     // played in the level colour when the spread is done
  float spreadTime = 0.25f;       // seconds from the impact to a fully coloured face
  float punchScale = 1.08f;       // the wall's largest scale in the punch
  float punchTime = 0.18f;        // seconds of the punch, out and back
  int32_t slabs = 7;              // bands that draw the round edge of the spread

  void Fields(FieldVisitor& v) override;

  // Between the impact and the end of the punch.
  bool Playing() const { return phase_ != Phase::Idle; }
  bool Spreading() const { return phase_ == Phase::Spreading; }
  // The spread's radius `age` seconds after the impact, in world units, for a face whose far
  // corner lies `reach` from the impact.
  float RadiusAt(float age, float reach) const;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnDisable() override;

 private:
  enum class Phase { Idle, Spreading, Punching };

  Wall* OwnWall() const;
  void Begin(Wall& wall);
  void Spread(Wall& wall);
  void Punch(Wall& wall);
  void Finish();
  void Stop();
  void ShowSlab(size_t i, Vec2 center, Vec2 half);
  void HideSlabs();

  std::vector<NodeRef> slabs_;  // the bands of the spread; the first also covers the punch
  Phase phase_ = Phase::Idle;
  bool seenPainted_ = false;
  bool hasImpact_ = false;
  Vec3 impact_{0.0f};       // world, the ball's last contact while unpainted
  Vec2 impactLocal_{0.0f};  // on the face, in the mesh's unit box
  float age_ = 0.0f;
  TweenHandle punch_;
};

}  // namespace ink
