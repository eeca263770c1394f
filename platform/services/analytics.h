// The analytics service: progression events (a level started, completed or failed),
// appended as JSON lines to analytics.jsonl in the data dir. A failed write is logged and
// never stops the game.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

class Log;

enum class ProgressionStatus { Start = 0, Complete = 1, Fail = 2 };

std::string_view ProgressionStatusName(ProgressionStatus status);  // "start", "complete", "fail"

class Analytics {
 public:
  using Listener = std::function<void(ProgressionStatus status, const std::string& progression)>;

  // An empty dataDir records nothing on disk (listeners still hear every event).
  Analytics(std::string dataDir, Log& log);

  // Logs "analytics initialised" and makes the session id (16 random hex chars). Once only;
  // later calls do nothing.
  void Initialize();
  bool IsInitialized() const { return initialized_; }
  // Each line: {"time": <unix seconds>, "session": "<id>", "status": "start", "progression": "0"}
  // with the time to the millisecond (a level can start and fail within one second).
  // Listeners hear the event whether or not it reached the file. An event before Initialize
  // is still recorded (an early level start must not vanish from the numbers) under a session
  // id made on the spot, which Initialize then keeps; the first such event logs a warning.
  void ProgressionEvent(ProgressionStatus status, std::string_view progression);

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  // Asked at every event: without the player's consent the event is neither written nor
  // heard, and the log says what went unrecorded. Unset means consent.
  void SetConsent(std::function<bool()> consent) { consent_ = std::move(consent); }
  const std::string& SessionId() const { return sessionId_; }
  const std::string& FilePath() const { return path_; }

 private:
  void Append(ProgressionStatus status, std::string_view progression);

  std::string dir_;
  std::string path_;
  Log& log_;
  std::string sessionId_;
  bool initialized_ = false;
  bool warnedEarly_ = false;
  std::vector<Listener> listeners_;
  std::function<bool()> consent_;
};

}  // namespace ink
