// The one way content is read: regular files on disk, or SDL's file streams for files packed
// inside a phone app, so the same loader reads both. Names from content files are checked
// before they become paths, so no reference can reach outside the content folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/services/result.h"

namespace ink {

inline constexpr size_t kMaxContentFileBytes = size_t{16} << 20;
inline constexpr size_t kMaxContentNameLength = 200;

// Reads a whole file. Fails, saying why (naming the path), when it cannot be opened or read,
// is not a regular file (a folder, a named pipe, a device), or is larger than maxBytes.
Result<std::string> ReadContentFile(const std::string& path,
                                    size_t maxBytes = kMaxContentFileBytes);

// A content name is relative: segments of [A-Za-z0-9_.-] separated by single '/', none of
// them "." or "..", at most kMaxContentNameLength characters. That rules out absolute paths,
// '~', backslashes, NULs and any climbing out of the content root.
bool IsSafeContentName(std::string_view name);

// What a refused name breaks, for error messages.
inline constexpr std::string_view kSafeContentNameRule =
    "a relative name of letters, digits, '_', '.', '-' segments separated by '/'";

// `text` in double quotes for an error message: control bytes escaped, long text cut.
std::string QuoteForMessage(std::string_view text, size_t maxLength = 80);
// A number for an error message, as short as reads back to the same value (a float reads
// "0.1", not the digits of its double).
std::string NumberForMessage(double value);
std::string NumberForMessage(float value);

// root + "/" + name + extension, or an error when the name is not safe or when the file (or a
// folder on its way) is a link that leads outside the root.
Result<std::string> ContentPath(std::string_view root, std::string_view name,
                                std::string_view extension);

}  // namespace ink
