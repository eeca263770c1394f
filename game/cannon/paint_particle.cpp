/*
 * Gives a splash the level colour: SetState keeps the whole ColorInfo and hands its dissolveColor
 * to each emitter whose handle still resolves.
 */
#include "game/cannon/paint_particle.h"

#include "platform/content/fields.h"
#include "platform/render/particle_emitter.h"
#include "platform/scene/scene.h"

namespace ink {

void PaintParticle::Fields(FieldVisitor& v) {
  AutoDestructable::Fields(v);
  v("ps", ps);
  if (!v.IsReading()) v("colorInfo", colorInfo);
}

void PaintParticle::SetState(ColorInfo info) {
  colorInfo = std::move(info);
  for (Ref<ParticleEmitter> ref : ps) {
    if (auto* emitter = scene().Get(ref)) emitter->SetStartColor(colorInfo.dissolveColor);
  }
}

}  // namespace ink
