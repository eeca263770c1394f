/*
 * Keeps one RenderWorld per scene by looking it up before adding one.
 */
#include "platform/render/render_world.h"

#include <memory>

namespace ink {

RenderWorld& RenderWorld::Of(Scene& scene) {
  if (RenderWorld* w = scene.module<RenderWorld>()) return *w;
  return scene.AddModule(std::make_unique<RenderWorld>());
}

}  // namespace ink
