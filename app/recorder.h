// Records a run as a replay (platform/replay/replay_file.h): the start, then after every
// frame its duration and the pointer events it applied, a new screen size when there is one,
// and the state hash and snapshot at their intervals. Whatever moved the pointer (a player,
// a script, the bot) is recorded the same way, so a replay needs none of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/replay/replay_file.h"
#include "platform/replay/state_stream.h"
#include "platform/services/result.h"

namespace ink {

class Content;
class Scene;

struct RecordSettings {
  std::string file;
  uint64_t seed = 1;
  long hashEvery = 1;
  long snapshotEvery = 0;
  std::map<std::string, int32_t> prefs;  // as the run found them before loading
};

// The checksum replays compare: the content folder's JSON files and its baked navmeshes.
Result<uint64_t> ChecksumOf(const Content& content);

class Recorder {
 public:
  // Writes the header and frame 0 (the scene as loaded).
  static Result<std::unique_ptr<Recorder>> Start(const RecordSettings& settings, Scene& scene,
                                                 const Content& content);
  ~Recorder();

  // After each Tick, with the seconds it was given; fails when the file could not be written.
  Result<void> AfterFrame(float seconds);
  // The end record; the file is complete.
  Result<void> Finish();

 private:
  Recorder(ReplayWriter writer, const RecordSettings& settings, Scene& scene,
           const Content& content);
  void RecordState(long frame);

  ReplayWriter writer_;
  long hashEvery_;
  long snapshotEvery_;
  Scene& scene_;
  const Content& content_;
  int32_t width_, height_;  // the screen size last recorded
  StateHasher hasher_;
  std::vector<uint8_t> state_;
  bool finished_ = false;
};

}  // namespace ink
