// One pooled splash effect: a few particle emitters that burst in the level colour when the
// splash is lent (its emitters play on enable) and go quiet when it returns.
#pragma once

#include <vector>

#include "game/cannon/auto_destructable.h"
#include "game/core/types.h"
#include "platform/scene/handles.h"

namespace ink {

class ParticleEmitter;

class PaintParticle : public AutoDestructable {
  INK_COMPONENT(PaintParticle)
 public:
  std::vector<Ref<ParticleEmitter>> ps;
  ColorInfo colorInfo;

  void Fields(FieldVisitor& v) override;

  // The level colour: kept, and every emitter starts its particles in its splash colour.
  void SetState(ColorInfo info);
};

}  // namespace ink
