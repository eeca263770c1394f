// POSIX helpers for the data dir and the content folder: reading only regular files, creating
// folders without a shell, splitting paths.
#include "platform/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

std::string_view KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// On an open descriptor, so that what was checked is what is read; from then on, reads and
// writes of the file itself may block as usual. Gives the file's size.
Result<off_t> CheckRegular(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return Failure{std::strerror(errno)};
  if (!S_ISREG(st.st_mode)) {
    return Failure{std::string(KindOf(st.st_mode)) + ", not a regular file"};
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return st.st_size;
}

int OpenNonBlocking(const std::string& path, int flags, unsigned mode) {
  return open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t(mode));
}

}  // namespace

Result<int> OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  int fd = OpenNonBlocking(path, flags, mode);
  if (fd < 0) return Failure{std::strerror(errno)};
  if (Result<off_t> regular = CheckRegular(fd); !regular) {
    close(fd);
    return Failure{regular.Error()};
  }
  return fd;
}

Result<std::optional<std::string>> ReadRegularFile(const std::string& path, size_t maxBytes) {
  int fd = OpenNonBlocking(path, O_RDONLY, 0);
  if (fd < 0 && errno == ENOENT) return std::optional<std::string>{};
  if (fd < 0) return Failure{std::strerror(errno)};
  Result<off_t> size = CheckRegular(fd);
  if (size && uint64_t(size.Value()) > maxBytes) {
    size = Failure{std::to_string(size.Value()) + " bytes, more than the limit of " +
                   std::to_string(maxBytes)};
  }
  if (!size) {
    close(fd);
    return Failure{size.Error()};
  }
  std::string out;
  char buffer[16384];
  int err = 0;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : 0;
      break;
    }
    out.append(buffer, size_t(n));
    if (out.size() > maxBytes) break;  // it grew while being read
  }
  close(fd);
  if (err != 0) return Failure{std::strerror(err)};
  if (out.size() > maxBytes) {
    return Failure{"more than the limit of " + std::to_string(maxBytes) + " bytes"};
  }
  return std::optional<std::string>(std::move(out));
}

Result<void> CheckInsideFolder(const std::string& path, const std::string& folder) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {};
  auto resolve = [](const std::string& p) {
    char* real = realpath(p.c_str(), nullptr);
    std::string out = real ? real : "";
    free(real);  // NOLINT: realpath's buffer comes from malloc
    return out;
  };
  std::string base = resolve(folder);
  std::string target = resolve(path);
  if (target.empty()) return Failure{"a link that leads nowhere"};
  if (base.empty() || !target.starts_with(base == "/" ? base : base + "/")) {
    return Failure{"a link that leads outside " + folder + " (to " + target + ")"};
  }
  return {};
}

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
