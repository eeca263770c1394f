// The size of the window the game shows in, in pixels (origin bottom left). The windowed
// app keeps it equal to the drawable size; headless runs and tests set it (540x960 by
// default). UI layout, pointer coordinates and cameras' aspect all read it.
#pragma once

#include "platform/scene/scene.h"

namespace ink {

class Screen : public SceneModule {
 public:
  // The scene's screen, added on first use.
  static Screen& Of(Scene& scene);

  int width = 540;
  int height = 960;
  float Aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
};

}  // namespace ink
