// Small POSIX file helpers shared by the services that keep files in the data dir
// (preferences, analytics). Errors come back as text for the caller to log.
#pragma once

#include <string>

namespace ink {

// mkdir -p: creates `dir` and any missing parents (mode 0700). Returns an empty string on
// success or when the folder already exists, otherwise what went wrong, naming the path.
std::string CreateDirectories(const std::string& dir);

// The folder part of a path: "a/b/c.json" -> "a/b", "c.json" -> ".", "/c" -> "/".
std::string ParentFolder(const std::string& path);

}  // namespace ink
