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
// A recording's intervals: a state hash costs more than a frame of play (bench_replay), so by
// default one every second of frames keeps it a few percent of a run; a snapshot every half
// minute names the field a divergence is in.
inline constexpr long kDefaultHashEvery = 60;
inline constexpr long kDefaultSnapshotEvery = 1800;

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

  // How well the bot plays: novice, casual or expert (bot_skill.h).
  std::string botSkill = "expert";
  // Play this level template alone ("level05"); the bot makes one attempt at it.
  std::string level;

  std::vector<SceneDumpRequest> dumps;
  std::vector<ScreenshotRequest> screenshots;
  bool overlay = false;    // the developer overlay shown from the start (in a window or screenshot)
  std::string recordFile;  // write a replay of the run here
  // Not an option: the window's own recording of its session, which warns when it cannot be
  // written and lets the game play on.
  bool recordBestEffort = false;
  std::string replayFile;              // play this replay's input and check its state hashes
  long hashEvery = kDefaultHashEvery;  // a recording's state hash after every N-th frame
  long snapshotEvery = kDefaultSnapshotEvery;  // and its full snapshot every K-th; 0 none
};

// Parses argv[1..]; a failure is a usage error, its message one line naming the option.
Result<Options> ParseOptions(const std::vector<std::string>& args);

// The --help text: the usage line and one entry per option.
std::string Usage();

}  // namespace ink
