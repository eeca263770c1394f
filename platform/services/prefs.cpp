// Integer preferences in prefs.json, and the atomic file replacement they are saved with.
// The file is small and rewritten whole on every change, so a torn write can only ever hit
// the temporary file, never prefs.json itself.
#include "platform/services/prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/services/files.h"
#include "platform/services/log.h"

namespace ink {

namespace {

constexpr const char* kPrefsTag = "prefs";
constexpr const char* kFileName = "prefs.json";
// Nobody keeps a megabyte of integers; a file that big is garbage, not preferences.
constexpr size_t kMaxFileBytes = 1 << 20;

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// Temporary files are "<name>.tmp.<pid>.<hex>": the pid tells a later start whether the
// writer is gone, so only its leftovers are removed, never a file someone is still writing.
std::string TempPathFor(const std::string& path, std::random_device& entropy) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "%ld.%08x", long(getpid()), unsigned(entropy()));
  return path + ".tmp." + suffix;
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {  // no progress and no error: treat as a full disk rather than spin
      err = ENOSPC;
      return false;
    }
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

int FsyncRetry(int fd) {
  int rc;
  do rc = fsync(fd);
  while (rc != 0 && errno == EINTR);
  return rc;
}

bool ProcessGone(long pid) {
  return pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Pid of a temporary file "<prefix><pid>.<hex>", or 0 when the name is not one of ours.
long TempFileOwner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 9) return 0;
  long pid = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  std::string_view hex = name.substr(dot + 1);
  if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdef") != std::string_view::npos)
    return 0;
  return pid;
}

}  // namespace

Result<void> WriteFileAtomic(const std::string& path, std::string_view contents) {
  std::random_device entropy;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = TempPathFor(path, entropy);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Failure{"cannot create temporary file " + temp + ": " + ErrnoText(errno)};

  auto fail = [&](const char* step, int err) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return Failure{std::string(step) + " " + temp + ": " + ErrnoText(err)};
  };
  int err = 0;
  if (!WriteAll(fd, contents, err)) return fail("cannot write", err);
  if (FsyncRetry(fd) != 0) return fail("cannot sync", errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0 && errno != EINTR) return fail("cannot close", errno);
  if (rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename over the file", errno);

  // The rename lives in the folder's entry list: without this a power cut can bring back
  // the old file (or none) even though we reported success.
  std::string folder = ParentFolder(path);
  int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    return Failure{"cannot open folder " + folder + " to sync it: " + ErrnoText(errno)};
  }
  int rc = FsyncRetry(dirFd);
  int syncErr = errno;
  close(dirFd);
  // Some file systems cannot sync a folder at all; there is nothing more to be done there.
  if (rc != 0 && syncErr != EINVAL && syncErr != ENOTSUP)
    return Failure{"cannot sync folder " + folder + ": " + ErrnoText(syncErr)};
  return {};
}

Prefs::Prefs(std::string dataDir, Log& log) : dir_(std::move(dataDir)), log_(log) {
  if (dir_.empty()) return;
  path_ = dir_ + "/" + kFileName;
  Load();
}

int32_t Prefs::GetInt(std::string_view key, int32_t fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool Prefs::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

bool Prefs::SetInt(std::string_view key, int32_t value) {
  std::string name(key);
  values_.insert_or_assign(name, value);
  bool saved = path_.empty() || Save();
  // A listener may add listeners; index rather than iterate so growth is safe.
  for (size_t i = 0; i < listeners_.size(); ++i) {
    Listener listener = listeners_[i];
    listener(name, value);
  }
  return saved;
}

void Prefs::Load() {
  RemoveStaleTempFiles();
  Result<std::optional<std::string>> read = ReadRegularFile(path_, kMaxFileBytes);
  if (!read) {
    log_.Warning(kPrefsTag,
                 "cannot read " + path_ + ": " + read.Error() +
                     "; starting without preferences, the file is replaced on the next save");
    return;
  }
  if (!read.Value()) return;  // first start
  const std::string& text = *read.Value();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  } catch (const std::exception&) {
    doc = nlohmann::json(nlohmann::json::value_t::discarded);
  }
  if (doc.is_discarded() || !doc.is_object()) {
    const char* what = text.empty()         ? "it is empty"
                       : doc.is_discarded() ? "it is not valid JSON (truncated or corrupt)"
                                            : "it is not a JSON object";
    log_.Warning(kPrefsTag,
                 "ignoring " + path_ + ": " + what +
                     "; starting without preferences, the file is replaced on the next save");
    return;
  }

  int ignored = 0;
  std::string firstIgnored;
  for (const auto& [key, entry] : doc.items()) {
    bool fits = false;
    if (entry.is_number_unsigned()) {
      fits = entry.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
    } else if (entry.is_number_integer()) {
      auto v = entry.get<int64_t>();
      fits = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    }
    if (fits) {
      values_.insert_or_assign(key, int32_t(entry.get<int64_t>()));
    } else if (ignored++ == 0) {
      firstIgnored = key;
    }
  }
  if (ignored > 0) {
    log_.Warning(kPrefsTag, path_ + ": ignored " + std::to_string(ignored) +
                                " entries that are not 32-bit integers (first: \"" + firstIgnored +
                                "\"); they are dropped on the next save");
  }
}

void Prefs::RemoveStaleTempFiles() {
  DIR* folder = opendir(dir_.c_str());
  if (!folder) return;
  std::string prefix = std::string(kFileName) + ".tmp.";
  std::vector<std::string> stale;
  while (dirent* entry = readdir(folder)) {
    if (ProcessGone(TempFileOwner(entry->d_name, prefix))) stale.emplace_back(entry->d_name);
  }
  closedir(folder);
  for (const std::string& name : stale) {
    std::string path = dir_ + "/" + name;
    if (unlink(path.c_str()) == 0)
      log_.Info(kPrefsTag, "removed " + path + " left by a killed writer");
  }
}

bool Prefs::Save() {
  if (Result<void> made = CreateDirectories(dir_); !made) {
    log_.Error(kPrefsTag, "cannot save " + path_ + ": " + made.Error());
    return false;
  }
  std::string text;
  try {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    // Keys are meant to be UTF-8; stray bytes are stored as U+FFFD rather than failing.
    text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  } catch (const std::exception& e) {
    log_.Error(kPrefsTag, "cannot save " + path_ + ": " + e.what());
    return false;
  }
  if (Result<void> written = WriteFileAtomic(path_, text); !written) {
    log_.Error(kPrefsTag, "cannot save " + path_ + ": " + written.Error());
    return false;
  }
  return true;
}

}  // namespace ink
