// The replay file: what a run started from and every input it got, frame by frame, with the
// state hashes and snapshots to check a playback against. Written as the run goes (a crash
// leaves a file that plays up to its last whole record) and read as untrusted input: every
// size is bounded and every fault is a message, never a crash.
//
// Little-endian throughout; a string is a u32 length and its bytes.
//   header   "INKRPLAY", u32 format version, string game version, u64 content checksum,
//            u64 seed, i32 width, i32 height, u32 hash interval N, u32 snapshot interval K,
//            u32 preference count, then per preference: string key, i32 value
//   records  one tag byte each:
//            'F' a frame ran: f32 seconds, u32 event count, per event u8 phase (0 down,
//                1 move, 2 up), f32 x, f32 y
//            'Z' the screen took a new size before the next frame: i32 width, i32 height
//            'H' the state hash after the frames so far: u64
//            'S' a snapshot of the state after the frames so far: u32 length, the state stream
//                (platform/replay/state_stream.h)
//            'E' the run ended here: u64 frames
// Frame 0 is the state right after loading, before any frame ran; 'H' and 'S' records refer
// to the number of 'F' records before them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/pointer_event.h"
#include "platform/services/result.h"

namespace ink {

inline constexpr uint32_t kReplayFormatVersion = 1;

struct ReplayLimits {
  static constexpr size_t kMaxFileBytes = size_t{256} << 20;
  static constexpr size_t kMaxFrames = 2'000'000;  // over nine hours at 60 frames a second
  static constexpr size_t kMaxEventsPerFrame = 4096;
  static constexpr size_t kMaxSnapshotBytes = size_t{64} << 20;
  static constexpr size_t kMaxPrefs = 1024;
  static constexpr size_t kMaxTextBytes = 4096;
  static constexpr int kMaxScreenSize = 16384;
};

struct ReplayHeader {
  uint32_t formatVersion = kReplayFormatVersion;
  std::string gameVersion;
  uint64_t contentChecksum = 0;
  uint64_t seed = 1;
  int32_t width = 540;
  int32_t height = 960;
  uint32_t hashEvery = 1;      // N: a hash after every N-th frame (and frame 0)
  uint32_t snapshotEvery = 0;  // K: a snapshot after every K-th frame (and frame 0); 0 none
  std::map<std::string, int32_t> prefs;  // the preferences at the start
};

struct ReplayFrame {
  float seconds = 0.0f;
  std::vector<PointerEvent> events;                   // applied at the start of the frame, in order
  std::optional<std::pair<int32_t, int32_t>> screen;  // a new screen size before it
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayFrame> frames;                     // frame i + 1 is frames[i]
  std::map<uint64_t, uint64_t> hashes;                 // frame -> hash
  std::map<uint64_t, std::vector<uint8_t>> snapshots;  // frame -> state stream
  bool ended = false;  // an 'E' record closed it; otherwise the run was cut short
};

// Reads a whole replay file held in memory. Errors say what is wrong and at which byte.
Result<Replay> ParseReplay(std::span<const uint8_t> bytes);
// Reads the file at `path` (at most ReplayLimits::kMaxFileBytes) and parses it; errors start
// with the path.
Result<Replay> LoadReplay(const std::string& path);

// Writes a replay as the run goes. Records are buffered and reach the file at Flush and when
// the writer closes.
class ReplayWriter {
 public:
  static Result<ReplayWriter> Open(const std::string& path, const ReplayHeader& header);
  ReplayWriter(ReplayWriter&& other) noexcept;
  ReplayWriter& operator=(ReplayWriter&& other) noexcept;
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;
  ~ReplayWriter();

  void Frame(const ReplayFrame& frame);
  void Hash(uint64_t hash);
  void Snapshot(std::span<const uint8_t> state);
  // Writes the end record and closes the file; false when some write failed.
  Result<void> Finish(uint64_t frames);
  Result<void> Flush();

 private:
  ReplayWriter(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  void Put(std::span<const uint8_t> bytes);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<uint8_t> buffer_;
  bool failed_ = false;
};

// Writes a whole replay held in memory, records in the order a recording writes them.
Result<void> WriteReplay(const std::string& path, const Replay& replay);

// The header alone, encoded; for the writer and for tests that build files by hand.
std::vector<uint8_t> EncodeReplayHeader(const ReplayHeader& header);

}  // namespace ink
