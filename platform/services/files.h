// Small POSIX file helpers shared by the services that keep files in the data dir
// (preferences, analytics). Errors come back as messages for the caller to log.
#pragma once

#include <string>

#include "platform/services/result.h"

namespace ink {

// mkdir -p: creates `dir` and any missing parents (mode 0700). Succeeds when the folder
// already exists; a failure says what went wrong, naming the path.
Result<void> CreateDirectories(const std::string& dir);

// The folder part of a path: "a/b/c.json" -> "a/b", "c.json" -> ".", "/c" -> "/".
std::string ParentFolder(const std::string& path);

}  // namespace ink
