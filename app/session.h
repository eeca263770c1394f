// One run of the game as the command line asks for it: the scene built from content, the
// trace listening to it and the scene dumps due at given frames. The windowed and the
// fixed-frame runners both start here, so they play the same game.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/level_summary.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/trace.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/scene/scene.h"

namespace ink {

// What a replay starts a session from instead of the data folder and a finger: the
// preferences as recorded (kept in memory only) and the recorded input.
struct ReplayStart {
  std::map<std::string, int32_t> prefs;
  std::unique_ptr<PointerSource> input;
};

class Session {
 public:
  // The loaded game, or null when it cannot start (the reason is printed to stderr): also
  // when a scene dump or screenshot could not be written. Prints the run's seed to stdout
  // and writes it as the trace's first line.
  // With `replay`, the session plays a replay's start and input; with --record, it records.
  static std::unique_ptr<Session> Start(const Options& options, ReplayStart* replay = nullptr);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Scene& scene() { return scene_; }
  // The bot when the run is on autoplay, else null.
  const Autoplay* bot() const { return bot_; }
  const LevelSummary& summary() const { return summary_; }
  Trace& trace() { return trace_; }
  // Writes the dumps asked for at this frame; false when one cannot be written.
  bool WriteDumps(long frame) const;
  // On: a fresh bot takes the pointer; off: the pointer is the player's again (a press the
  // bot was holding is lifted).
  void SetBot(bool on);
  // After every Tick, with its seconds: the recording's frame. False when the replay being
  // recorded could not be written (the reason is printed).
  bool EndFrame(float seconds);
  // Completes the recording, if there is one; false (with the reason printed) when it failed.
  bool FinishRecording();
  const Content& content() const { return *content_; }

 private:
  Session(const Options& options, std::string dataDir);
  // The finger: the script or the bot when one is asked for; false when the script is refused.
  bool SetPointerSource();
  bool StartRecording();
  // Drops the recording; false unless it is the window's own, which only warns.
  bool RecordingFailed(const std::string& why);

  const Options& options_;
  Trace trace_;  // declared before the scene: the scene's services hold its listeners
  Scene scene_;
  ComponentRegistry registry_;
  std::unique_ptr<Content> content_;
  LevelSummary summary_;
  Autoplay* bot_ = nullptr;                    // owned by the scene's input
  std::map<std::string, int32_t> startPrefs_;  // as found before loading, for the recording
  std::unique_ptr<Recorder> recorder_;
};

// The content folder to use: the option, else `content/` or `../share/inkcover/content`
// beside the binary (an installed game), else the source tree's.
std::string ResolveContentDir(const Options& options);
// The data folder to use: the option, else the platform's per-user folder.
std::string ResolveDataDir(const Options& options);

}  // namespace ink
