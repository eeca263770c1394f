/*
 * Gets the scene's Screen module, adding a default one if absent.
 */
#include "platform/render/screen.h"

#include <memory>

namespace ink {

Screen& Screen::Of(Scene& scene) {
  if (Screen* s = scene.module<Screen>()) return *s;
  return scene.AddModule(std::make_unique<Screen>());
}

}  // namespace ink
