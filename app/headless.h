// The headless runner: the game without a window, on a fixed frame time, reproducible for
// a given seed; used by the bot, scripted runs and the test suites.
#pragma once

#include "app/options.h"

namespace ink {

// Runs the game as the options say and returns the process exit code.
int RunHeadless(const Options& options);

// The content folder to use: the option, else `content/` or `../share/inkcover/content`
// beside the binary (an installed game), else the source tree's.
std::string ResolveContentDir(const Options& options);
// The data folder to use: the option, else the platform's per-user folder.
std::string ResolveDataDir(const Options& options);

}  // namespace ink
