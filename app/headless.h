// The fixed-frame runner: the game on a fixed frame time, reproducible for a given seed;
// used by the bot, scripted runs and the test suites. Without a window, unless screenshots
// are asked for: then it renders off-screen, and ends once the last one is written.
#pragma once

#include "app/options.h"

namespace ink {

// Runs the game as the options say and returns the process exit code.
int RunHeadless(const Options& options);

}  // namespace ink
