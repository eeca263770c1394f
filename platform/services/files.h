// Small POSIX file helpers shared by the services that keep files in the data dir
// (preferences, analytics). Errors come back as messages for the caller to log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/services/result.h"

namespace ink {

// mkdir -p: creates `dir` and any missing parents (mode 0700). Succeeds when the folder
// already exists; a failure says what went wrong, naming the path.
Result<void> CreateDirectories(const std::string& dir);

// Opens a regular file without ever blocking: a named pipe, a device or a folder standing where
// a file is expected is refused once open (so nothing can swap it in between), saying what it
// is. `flags` are open(2)'s access flags (O_RDONLY, O_RDWR | O_APPEND | O_CREAT, ...); the
// descriptor is close-on-exec. A failure gives the reason only, for the caller to name the path.
Result<int> OpenRegularFile(const std::string& path, int flags, unsigned mode = 0600);

// Reads a whole regular file of at most maxBytes. No file there reads as nullopt; anything
// else that goes wrong is a reason (without the path), e.g. "a named pipe, not a regular file"
// or "2000000 bytes, more than the limit of 1048576".
Result<std::optional<std::string>> ReadRegularFile(const std::string& path, size_t maxBytes);

// Checks that `path`, once every link on the way is followed, still lies inside `folder`
// (itself resolved). A path that does not exist passes: opening it will say it is missing.
Result<void> CheckInsideFolder(const std::string& path, const std::string& folder);

// The folder part of a path: "a/b/c.json" -> "a/b", "c.json" -> ".", "/c" -> "/".
std::string ParentFolder(const std::string& path);

}  // namespace ink
