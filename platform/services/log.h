// The engine's log: lines with a level and a subsystem tag, to stderr and to any number of
// listeners (the trace file, tests that capture what was said).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

std::string_view LogLevelName(LogLevel level);  // "debug", "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string tag;  // subsystem: "scene", "content", "prefs", "game", ...
  std::string text;
};

class Log {
 public:
  using Listener = std::function<void(const LogLine&)>;

  explicit Log(bool toStderr = true) : toStderr_(toStderr) {}

  void Write(LogLevel level, std::string_view tag, std::string_view text);
  void Debug(std::string_view tag, std::string_view text) { Write(LogLevel::Debug, tag, text); }
  void Info(std::string_view tag, std::string_view text) { Write(LogLevel::Info, tag, text); }
  void Warning(std::string_view tag, std::string_view text) { Write(LogLevel::Warning, tag, text); }
  void Error(std::string_view tag, std::string_view text) { Write(LogLevel::Error, tag, text); }

  // Returns an id for RemoveListener.
  int AddListener(Listener listener);
  void RemoveListener(int id);

  void SetStderr(bool on) { toStderr_ = on; }
  // Lines below this level are dropped entirely.
  void SetMinLevel(LogLevel level) { minLevel_ = level; }

 private:
  bool toStderr_;
  LogLevel minLevel_ = LogLevel::Debug;
  int nextId_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
};

// Collects every line written while it lives; for tests.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  // How many lines contain `text` (at `level` or any level).
  int Count(std::string_view text) const;
  int Count(LogLevel level, std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  Log& log_;
  int id_;
  std::vector<LogLine> lines_;
};

}  // namespace ink
