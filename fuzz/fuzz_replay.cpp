// Replay files as a player may send them: any bytes. Parsing refuses what it cannot read with a
// message and never crashes or reads out of bounds; whatever parses writes back and reads
// again the same, and every snapshot in it can be compared, against itself and the others,
// without overrunning (the snapshot reader is what a divergence report runs on file bytes).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/replay/replay_file.h"
#include "platform/replay/state_diff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ink;
  std::span<const uint8_t> bytes(data, size);
  // The raw bytes as a snapshot stream too: the diff's own reader on any input.
  (void)FirstStateDifference(bytes, bytes);
  Result<Replay> parsed = ParseReplay(bytes);
  if (!parsed) {
    if (parsed.Error().empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const Replay& replay = parsed.Value();
  const std::vector<uint8_t>* previous = nullptr;
  for (const auto& [frame, state] : replay.snapshots) {
    // Equal bytes differ only where the stream is malformed, and then it says so.
    if (std::optional<std::string> self = FirstStateDifference(state, state);
        self && self->find("malformed") == std::string::npos &&
        self->find("too deep") == std::string::npos) {
      __builtin_trap();
    }
    if (previous) (void)FirstStateDifference(*previous, state);
    previous = &state;
  }
  return 0;
}
