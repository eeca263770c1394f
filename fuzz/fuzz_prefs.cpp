// Preferences files as they may be found on disk: any bytes in prefs.json. Loading never
// fails or crashes, and a save keeps every value that loaded, so that a second start reads
// back what the first one had.
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"

namespace {

constexpr int32_t kAbsent = -1234567;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ink;
  fuzz::ScratchDir dir;
  if (dir.Path().empty()) return 0;
  {
    std::ofstream file(dir.Path() + "/prefs.json", std::ios::binary);
    file << fuzz::Text(data, size);
  }
  Log log(false);
  Prefs first(dir.Path(), log);
  const int32_t level = first.GetInt("lvl", kAbsent);
  if (!first.SetInt("fuzz", 7)) __builtin_trap();  // the folder is writable: the save must work

  Prefs second(dir.Path(), log);
  if (second.GetInt("fuzz", kAbsent) != 7 || second.GetInt("lvl", kAbsent) != level) {
    __builtin_trap();
  }
  nlohmann::json doc = nlohmann::json::parse(fuzz::Text(data, size), nullptr, false);
  if (doc.is_object()) {
    for (const auto& [key, value] : doc.items()) {
      if (key == "fuzz") continue;
      if (first.GetInt(key, kAbsent) != second.GetInt(key, kAbsent)) __builtin_trap();
    }
  }
  return 0;
}
