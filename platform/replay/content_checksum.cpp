/*
 * Folds the names and bytes of content files into one 64-bit number. ContentChecksum runs Add over
 * the JSON files and then the navmeshes; Add takes a sorted list from FilesOf and chains each
 * file's hash into the running sum. The first folder that cannot be listed or file that cannot be
 * read ends the calculation with a Failure.
 */
#include "platform/replay/content_checksum.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/content/file_access.h"
#include "platform/replay/state_stream.h"

namespace ink {
namespace {

namespace fs = std::filesystem;

// Files of `dir` with `extension`, as paths relative to it, sorted so the order is the same
// on every machine.
Result<std::vector<std::string>> FilesOf(const std::string& dir, std::string_view extension,
                                         bool recursive) {
  std::vector<std::string> files;
  std::error_code ec;
  // A missing folder gives an empty list rather than a failure.
  if (!fs::is_directory(dir, ec)) return files;
  auto take = [&](const fs::directory_entry& entry) {
    if (entry.is_regular_file(ec) && entry.path().extension() == extension) {
      files.push_back(fs::relative(entry.path(), dir, ec).generic_string());
    }
  };
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      take(*it);
    }
  } else {
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec)) {
      take(*it);
    }
  }
  if (ec) return Failure{"cannot list " + dir + ": " + ec.message()};
  std::sort(files.begin(), files.end());
  return files;
}

Result<void> Add(uint64_t& sum, const std::string& dir, std::string_view extension,
                 bool recursive) {
  Result<std::vector<std::string>> files = FilesOf(dir, extension, recursive);
  if (!files) return Failure{files.Error()};
  for (const std::string& name : files.Value()) {
    Result<std::string> bytes = ReadContentFile(dir + "/" + name);
    if (!bytes) return Failure{bytes.Error()};
    // The zero byte parts name from contents, so "a" with "bc" and "ab" with "c" make different
    // records.
    std::string record = name + '\0' + bytes.Value();
    uint64_t h = HashState({reinterpret_cast<const uint8_t*>(record.data()), record.size()});
    // Scaling the old sum before the XOR makes the result depend on the order of the files, which
    // is why the list must be sorted.
    sum = HashState({reinterpret_cast<const uint8_t*>(&h), sizeof h}) ^ (sum * 31);
  }
  return {};
}

}  // namespace

Result<uint64_t> ContentChecksum(const std::string& contentRoot, const std::string& navMeshDir) {
  uint64_t sum = 0;
  if (Result<void> content = Add(sum, contentRoot, ".json", true); !content) {
    return Failure{content.Error()};
  }
  if (Result<void> navmesh = Add(sum, navMeshDir, ".navmesh", false); !navmesh) {
    return Failure{navmesh.Error()};
  }
  return sum;
}

}  // namespace ink
