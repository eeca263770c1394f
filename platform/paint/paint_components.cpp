#include "platform/paint/paint_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/paint/brush.h"
#include "platform/paint/floor_canvas.h"
#include "platform/render/particle_emitter.h"

namespace ink {

// The particle emitter is registered here: its simulation belongs to this module, only its
// drawing to the renderer.
void RegisterPaintComponents(ComponentRegistry& registry) {
  registry.Register<FloorCanvas>();
  registry.Register<ParticleEmitter>();
}

void RegisterPaintAssets(Content& content) {
  content.RegisterRecordKind<Brush>();
}

}  // namespace ink
