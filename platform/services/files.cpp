// POSIX helpers for the data dir: creating folders without a shell, splitting paths.
#include "platform/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ink {

namespace {

// A new folder's entry lives in its parent: sync the parent so a power cut right after the
// first save cannot lose the whole data dir.
void SyncParent(const std::string& dir) {
  std::string parent = ParentFolder(dir);
  int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

Result<void> MakeOne(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) == 0) {
    SyncParent(dir);
    return {};
  }
  int err = errno;
  struct stat st {};
  // EEXIST is fine only when what exists is a folder; a file there must be reported.
  if (err == EEXIST && stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    err = ENOTDIR;
  }
  return Failure{"cannot create folder " + dir + ": " + std::strerror(err)};
}

}  // namespace

Result<void> CreateDirectories(const std::string& dir) {
  if (dir.empty()) return Failure{"cannot create a folder with an empty name"};
  for (size_t pos = dir.find('/', 1); pos != std::string::npos; pos = dir.find('/', pos + 1)) {
    if (dir[pos - 1] == '/') continue;  // "a//b"
    if (Result<void> made = MakeOne(dir.substr(0, pos)); !made) return made;
  }
  if (dir.back() == '/') return {};
  return MakeOne(dir);
}

std::string ParentFolder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace ink
