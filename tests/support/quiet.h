// Scene options for a test that reads the log itself: no copy of each line to stderr.
#pragma once

#include "platform/scene/scene.h"

namespace ink::test {

// GCC 12 warns on designated initialisers that leave fields out, so the options are built here.
inline SceneOptions Quiet() {
  SceneOptions options;
  options.logToStderr = false;
  return options;
}

}  // namespace ink::test
