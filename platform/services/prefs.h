// Integer preferences, kept in prefs.json (a JSON object of integers) in the data dir.
// Every write replaces the file atomically and durably: a crash, kill or power cut at any
// moment leaves the old file or the new one, never a broken one. A missing file reads as no
// keys (a first start); an empty, corrupt or non-object file, or entries that are not 32-bit
// integers, read as absent with one warning, and are replaced on the next write.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/result.h"

namespace ink {

class Log;

class Prefs {
 public:
  using Listener = std::function<void(const std::string& key, int32_t value)>;

  // An empty dataDir keeps the values in memory only.
  Prefs(std::string dataDir, Log& log);

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  bool HasKey(std::string_view key) const;
  // Stores the value and writes the file before returning. Returns false (and logs why)
  // when the file could not be written; the value is kept in memory all the same.
  bool SetInt(std::string_view key, int32_t value);

  // Called after every SetInt (the trace's "pref" events).
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

  const std::string& FilePath() const { return path_; }
  // Every stored value, by key: what a replay records as the preferences at the start.
  const std::map<std::string, int32_t, std::less<>>& Values() const { return values_; }

 private:
  void Load();
  // Temporary files of writers that died mid-save (their pid is gone); a live writer's are kept.
  void RemoveStaleTempFiles();
  bool Save();

  std::string dir_;
  std::string path_;
  Log& log_;
  std::map<std::string, int32_t, std::less<>> values_;
  std::vector<Listener> listeners_;
};

// Writes `contents` to `path` so that the file holds either its old contents or the new ones
// whatever happens: a temporary file beside it ("<path>.tmp.<pid>.<8 hex>", mode 0600),
// fsync, rename over, fsync the folder. The folder must exist. On failure the message says
// what went wrong (path and errno text), and the temporary file is removed.
Result<void> WriteFileAtomic(const std::string& path, std::string_view contents);

}  // namespace ink
