// The command line of `inkcover`: parsed into one record, with a clear message for any
// option it cannot accept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/result.h"

namespace ink {

struct SceneDumpRequest {
  long frame = 0;  // dumped once this many frames have run (0: right after loading)
  std::string file;
};

// A frame rendered off-screen and written as a PNG.
struct ScreenshotRequest {
  long frame = 0;  // taken once this many frames have run (0: right after loading)
  std::string file;
};

inline constexpr long kDefaultHeadlessFrames = 600;

struct Options {
  bool help = false;
  bool headless = false;
  // Frames to run; unset: kDefaultHeadlessFrames headless, until closed in a window.
  std::optional<long> frames;
  float frameTime = 1.0f / 60.0f;  // headless: seconds of one frame
  int width = 540;                 // pixels of the window, or of the headless screen
  int height = 960;
  std::string contentDir;  // empty: beside the binary, else the source tree's
  std::string dataDir;     // empty: the platform's per-user folder
  uint64_t seed = 1;
  bool seedGiven = false;  // false: a windowed run draws a fresh seed, a headless one keeps 1
  std::string traceFile;
  std::string scriptFile;          // timed pointer events to play instead of a player
  bool autoplay = false;           // the bot plays instead of a player
  bool botIgnoresEnemies = false;  // the bot leaves the enemies alone (a way to lose)
  int autoplayLevels = 0;          // wins the bot plays for; 0: each shipped level once
  bool randomPointer = false;      // a seeded random finger plays (soak runs)
  std::vector<SceneDumpRequest> dumps;
  std::vector<ScreenshotRequest> screenshots;
};

// Parses argv[1..]; a failure is a usage error, its message one line naming the option.
Result<Options> ParseOptions(const std::vector<std::string>& args);

// The --help text: the usage line and one entry per option.
std::string Usage();

}  // namespace ink
