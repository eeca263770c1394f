// Plays a replay back (`--replay FILE`): the recorded seed, screen, preferences, frame
// durations and pointer events drive the game in place of a finger, and after every frame
// that has a recorded hash or snapshot the state is checked against it. The first frame that
// differs ends the playback with the frame and the first node, component and field that
// differ. A replay of another game version or other content is refused before it plays.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/state_stream.h"
#include "platform/services/result.h"

namespace ink {

class ReplayPlayer {
 public:
  // Reads the file named by --replay; refuses a malformed one or one of another version.
  static Result<std::unique_ptr<ReplayPlayer>> Load(const Options& given);

  // The command line the session runs with: the given one, with the recorded seed and size.
  const Options& SessionOptions() const { return options_; }
  // The recorded preferences and input, for Session::Start.
  ReplayStart TakeStart();
  // After the session has loaded: refuses other content, then checks frame 0.
  Result<void> Begin(Session& session);

  // Frames the playback runs: the recording's, or fewer when --frames says so.
  long Frames() const;
  float SecondsOf(long frame) const;  // frame counts from 1
  // Before frame `frame` ticks: the screen size the recording had then.
  void BeforeFrame(Scene& scene, long frame) const;
  // After frame `frame` ran: a failure names where the state first differs.
  Result<void> AfterFrame(Session& session, long frame);
  // After the last frame: a divergence still waiting for a snapshot to name it, or the
  // line saying every check passed.
  Result<void> End(long frames);

 private:
  explicit ReplayPlayer(const Options& given, std::shared_ptr<const Replay> replay);
  Result<void> Check(Session& session, long frame);
  // What a hash that differs says, with the last snapshot that was still equal.
  std::string HashDiffers() const;

  Options options_;
  std::shared_ptr<const Replay> replay_;
  StateHasher hasher_;
  std::vector<uint8_t> state_;
  long hashesChecked_ = 0;
  long snapshotsChecked_ = 0;
  std::optional<long> diverged_;  // the first frame whose hash differed, its field not named
  std::optional<long> lastEqualSnapshot_;
};

// `inkcover --replay FILE --headless`: returns the exit code (1 at a divergence).
int RunReplayHeadless(const Options& options);

}  // namespace ink
