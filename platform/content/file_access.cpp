// Content file reads (from disk, or over SDL_RWops from a package) and the content-name rule.
#include "platform/content/file_access.h"

#include <SDL_error.h>
#include <SDL_rwops.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/services/files.h"

namespace ink {

// Reads a whole content file into a string and builds file paths from content names. Reading tries
// the disk first and falls back to an SDL stream, with the same size limit on both routes.
// ReadContentFile takes its path as given, so a name that comes from content has to go through
// ContentPath first, which checks the text of the name, joins it to the root and then checks the
// joined path. The message helpers put refused text and numbers into errors.
Result<std::string> ReadContentFile(const std::string& path, size_t maxBytes) {
  // A file on disk is read directly, and only if it is a regular file: a named pipe there
  // would hang the game at start. What is not on disk may still be packed inside a phone
  // app, where SDL's streams find it.
  Result<std::optional<std::string>> onDisk = ReadRegularFile(path, maxBytes);
  if (!onDisk) return Failure{path + ": " + onDisk.Error()};
  if (onDisk.Value()) return std::move(*onDisk.Value());
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) return Failure{path + ": cannot open (" + SDL_GetError() + ")"};
  Sint64 size = SDL_RWsize(file);
  // SDL gives a negative size when it cannot tell, so only a positive one is used; 0 goes the
  // chunked way as well.
  if (size > 0 && static_cast<uint64_t>(size) > maxBytes) {
    SDL_RWclose(file);
    return Failure{path + ": " + std::to_string(size) + " bytes, more than the limit of " +
                   std::to_string(maxBytes)};
  }
  // Streams of unknown size are read in chunks up to the limit.
  size_t capacity = size > 0 ? static_cast<size_t>(size) : size_t{64} << 10;
  std::string out(capacity, '\0');
  size_t total = 0;
  while (true) {
    if (total == out.size()) {
      if (size > 0 || out.size() > maxBytes) break;
      // One byte past the limit is enough to tell a file that is too large from one that just
      // fits: with a limit of 100000 the buffer goes from 65536 to 100001.
      out.resize(std::min(out.size() * 2, maxBytes + 1));
    }
    size_t got = SDL_RWread(file, out.data() + total, 1, out.size() - total);
    if (got == 0) break;
    total += got;
  }
  SDL_RWclose(file);
  if (total > maxBytes) {
    return Failure{path + ": more than the limit of " + std::to_string(maxBytes) + " bytes"};
  }
  if (size > 0 && total != static_cast<size_t>(size)) {
    return Failure{path + ": read failed after " + std::to_string(total) + " of " +
                   std::to_string(size) + " bytes"};
  }
  out.resize(total);
  return out;
}

bool IsSafeContentName(std::string_view name) {
  if (name.empty() || name.size() > kMaxContentNameLength) return false;
  size_t segmentStart = 0;
  // The loop runs one step past the end so that the last segment meets the same test: "a/" fails
  // there on its empty segment, as "/a" and "a//b" do earlier.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      std::string_view segment = name.substr(segmentStart, i - segmentStart);
      if (segment.empty() || segment == "." || segment == "..") return false;
      segmentStart = i + 1;
      continue;
    }
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string QuoteForMessage(std::string_view text, size_t maxLength) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == maxLength) {
      out += "...";
      break;
    }
    // Unsigned, because where char is signed a UTF-8 byte such as 0xc3 would be negative, fall
    // below 0x20 and be escaped.
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, c == '"' || c == '\\' ? "\\%c" : "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

namespace {

template <class T>
std::string ShortestText(T value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

}  // namespace

std::string NumberForMessage(double value) {
  return ShortestText(value);
}

std::string NumberForMessage(float value) {
  return ShortestText(value);
}

Result<std::string> ContentPath(std::string_view root, std::string_view name,
                                std::string_view extension) {
  if (!IsSafeContentName(name)) {
    return Failure{QuoteForMessage(name) + " is not a safe content name (expected " +
                   std::string(kSafeContentNameRule) + ")"};
  }
  std::string path(root);
  // An empty root stays empty: adding the slash would turn a relative path into an absolute one.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  path += extension;
  if (Result<void> inside = CheckInsideFolder(path, std::string(root)); !inside) {
    return Failure{path + ": " + inside.Error()};
  }
  return path;
}

}  // namespace ink
