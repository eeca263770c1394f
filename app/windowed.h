// The windowed game: a resizable portrait window with an OpenGL ES 3 context, real frame
// times at the scene's target frame rate, pauses while the window is out of focus or the
// app is in the background, and a clean quit.
#pragma once

#include "app/options.h"

namespace ink {

// The process exit code: 2 when there is no display to open a window on. Without --seed
// the run draws a fresh seed.
int RunWindowed(const Options& options);

}  // namespace ink
