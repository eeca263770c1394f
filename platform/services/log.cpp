/*
 * Filters each line by level, prints it to stderr if enabled, then hands it to the listeners in
 * the order they were added. Listeners are known by id, which lets one leave while a line is being
 * delivered. LogCapture is such a listener: it registers on construction, unregisters on
 * destruction and so must not outlive its Log.
 */
#include "platform/services/log.h"

#include <algorithm>
#include <cstdio>

namespace ink {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
  if (level < minLevel_) return;
  LogLine line{level, std::string(tag), std::string(text)};
  if (toStderr_) {
    // A string_view need not end in a null byte, so each length is passed as a precision.
    std::fprintf(stderr, "[%.*s] [%.*s] %.*s\n", int(LogLevelName(level).size()),
                 LogLevelName(level).data(), int(tag.size()), tag.data(), int(text.size()),
                 text.data());
  }
  if (listeners_.empty()) return;
  // A listener may add or remove listeners (a capture going away, a one-shot): walk a
  // snapshot, skipping any removed since, and call a copy so removal cannot free it mid-call.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (auto& [id, _] : listeners_) ids.push_back(id);
  // A listener added during this loop is not in the snapshot and first hears the next line.
  for (int id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it == listeners_.end()) continue;
    Listener listener = it->second;
    listener(line);
  }
}

int Log::AddListener(Listener listener) {
  // Ids count up and are not reused on removal, so a stale id in Write's snapshot cannot match a
  // newer listener.
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

LogCapture::LogCapture(Log& log) : log_(log) {
  // The lambda holds `this`, so the capture must stay at one address.
  id_ = log_.AddListener([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
  log_.RemoveListener(id_);
}

int LogCapture::Count(std::string_view text) const {
  return int(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.text.find(text) != std::string::npos;
  }));
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  return int(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.level == level && line.text.find(text) != std::string::npos;
  }));
}

}  // namespace ink
