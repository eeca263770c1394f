// Progression events as JSON lines in analytics.jsonl. Each event is one O_APPEND write of one
// whole line, so two writers never mix inside a line; a line torn by a crash is dropped.
#include "platform/services/analytics.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/services/files.h"
#include "platform/services/log.h"

namespace ink {

namespace {

constexpr const char* kTag = "analytics";

std::string MakeSessionId() {
  std::random_device entropy;
  char id[17];
  std::snprintf(id, sizeof id, "%08x%08x", unsigned(entropy()), unsigned(entropy()));
  return id;
}

double UnixSeconds() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return double(ms.count()) / 1000.0;
}

// A line torn by a crash has no newline at its end, and is no record: it is cut off before the
// next one is written, so that whoever reads the queue only ever sees whole records. Returns
// how many bytes were dropped.
off_t DropTornLine(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size == 0) return 0;
  char last = '\n';
  if (pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n') return 0;
  off_t keep = 0;
  char buffer[4096];
  for (off_t pos = st.st_size; pos > 0 && keep == 0;) {
    auto n = size_t(std::min<off_t>(pos, off_t(sizeof buffer)));
    pos -= off_t(n);
    if (pread(fd, buffer, n, pos) != ssize_t(n)) return 0;
    for (size_t i = n; i-- > 0;) {
      if (buffer[i] == '\n') {
        keep = pos + off_t(i) + 1;
        break;
      }
    }
  }
  if (ftruncate(fd, keep) != 0) return 0;
  return st.st_size - keep;
}

}  // namespace

std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "start";
}

Analytics::Analytics(std::string dataDir, Log& log) : dir_(std::move(dataDir)), log_(log) {
  if (!dir_.empty()) path_ = dir_ + "/analytics.jsonl";
}

void Analytics::Initialize() {
  if (initialized_) return;
  if (sessionId_.empty()) sessionId_ = MakeSessionId();
  initialized_ = true;
  log_.Info(kTag, "analytics initialised");
}

void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view progression) {
  if (consent_ && !consent_()) {
    log_.Info(kTag, "statistics off: level " + std::string(progression) + " " +
                        std::string(ProgressionStatusName(status)) + " not recorded");
    return;
  }
  if (!initialized_ && !warnedEarly_) {
    warnedEarly_ = true;
    log_.Warning(kTag, "progression event before Initialize; recording it all the same");
  }
  if (sessionId_.empty()) sessionId_ = MakeSessionId();
  if (!path_.empty()) Append(status, progression);
  std::string name(progression);
  for (size_t i = 0; i < listeners_.size(); ++i) {
    Listener listener = listeners_[i];
    listener(status, name);
  }
}

void Analytics::Append(ProgressionStatus status, std::string_view progression) {
  std::string line;
  try {
    nlohmann::ordered_json event;
    event["time"] = UnixSeconds();
    event["session"] = sessionId_;
    event["status"] = ProgressionStatusName(status);
    event["progression"] = progression;
    line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  } catch (const std::exception& e) {
    log_.Warning(kTag, std::string("cannot encode progression event: ") + e.what());
    return;
  }
  auto warn = [&](const std::string& why) {
    log_.Warning(kTag, "cannot record progression event in " + path_ + ": " + why);
  };
  if (Result<void> made = CreateDirectories(dir_); !made) return warn(made.Error());
  Result<int> opened = OpenRegularFile(path_, O_RDWR | O_APPEND | O_CREAT);
  if (!opened) return warn(opened.Error());
  int fd = opened.Value();
  // Another running copy of the game may append too: the repair and the write are one step.
  flock(fd, LOCK_EX);
  if (off_t dropped = DropTornLine(fd); dropped > 0) {
    log_.Warning(kTag,
                 "dropped a torn last line (" + std::to_string(dropped) + " bytes) from " + path_);
  }
  ssize_t n;
  do n = write(fd, line.data(), line.size());
  while (n < 0 && errno == EINTR);
  int err = errno;
  close(fd);
  if (n < 0) return warn(std::strerror(err));
  if (size_t(n) != line.size()) warn("short write (" + std::to_string(n) + " bytes)");
}

}  // namespace ink
