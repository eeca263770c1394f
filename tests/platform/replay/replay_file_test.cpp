// The replay file: what is written reads back the same, and a file that is cut, scrambled or
// lies about its sizes is refused with the byte it went wrong at, never read past its end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/replay/replay_file.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

// Builds one small recording in memory, writes it to disk, reads the bytes back and gives them to
// ParseReplay whole, cut short or spoiled. Both kinds of damage start from the same good bytes, so
// a refusal can be put down to the one change made. The spoiling cases patch fields at fixed
// offsets, which ties them to this sample: a longer version string or a different first snapshot
// would move what they aim at.
Replay Sample() {
  Replay r;
  r.header.gameVersion = "inkcover test";
  r.header.contentChecksum = 0x0123456789ABCDEFULL;
  r.header.seed = 42;
  r.header.width = 320;
  r.header.height = 640;
  // The sample agrees with its own intervals: over three frames, a hash every 2 falls at 0 and 2,
  // and a snapshot every 3 at 0 and 3.
  r.header.hashEvery = 2;
  r.header.snapshotEvery = 3;
  r.header.prefs = {{"lvl", 4}, {"sound", 0}};
  r.frames.push_back({.seconds = 1.0f / 60.0f, .events = {{PointerPhase::Down, {10, 20}}}});
  r.frames.push_back({.seconds = 0.02f,
                      .events = {{PointerPhase::Move, {11, 21}}, {PointerPhase::Up, {12, 22}}},
                      .screen = std::pair{400, 800}});
  r.frames.push_back({.seconds = 0.0f});
  r.hashes = {{0, 7}, {2, 9}};
  r.snapshots = {{0, {1, 2, 3}}, {3, {4, 5}}};
  r.ended = true;
  return r;
}

// Goes through a real file, so WriteReplay is covered as well as the parser. The check is an
// EXPECT because GoogleTest's ASSERT macros can't be used in a function that returns a value.
std::vector<uint8_t> Bytes(const Replay& replay) {
  test::TempDir dir;
  std::string path = dir / "sample.replay";
  EXPECT_TRUE(WriteReplay(path, replay));
  std::string text = test::ReadText(path);
  return {text.begin(), text.end()};
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
  const Replay sample = Sample();
  Result<Replay> read = ParseReplay(Bytes(sample));
  ASSERT_TRUE(read) << read.Error();
  const Replay& r = read.Value();
  EXPECT_EQ(r.header.gameVersion, sample.header.gameVersion);
  EXPECT_EQ(r.header.contentChecksum, sample.header.contentChecksum);
  EXPECT_EQ(r.header.seed, 42u);
  EXPECT_EQ(r.header.width, 320);
  EXPECT_EQ(r.header.height, 640);
  EXPECT_EQ(r.header.hashEvery, 2u);
  EXPECT_EQ(r.header.snapshotEvery, 3u);
  EXPECT_EQ(r.header.prefs, sample.header.prefs);
  ASSERT_EQ(r.frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.frames[i].seconds, sample.frames[i].seconds) << i;
    EXPECT_EQ(r.frames[i].events, sample.frames[i].events) << i;
    EXPECT_EQ(r.frames[i].screen, sample.frames[i].screen) << i;
  }
  EXPECT_EQ(r.hashes, sample.hashes);
  EXPECT_EQ(r.snapshots, sample.snapshots);
  EXPECT_TRUE(r.ended);
}

// A recording that stopped between records (a crash) plays up to where it stopped; one cut
// inside a record is refused. No prefix is read past its end.
TEST(ReplayFile, ACutFileEndsAtItsLastWholeRecord) {
  const std::vector<uint8_t> whole = Bytes(Sample());
  size_t whole_records = 0;
  for (size_t size = 0; size < whole.size(); ++size) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(size));
    Result<Replay> read = ParseReplay(cut);
    if (read) {
      EXPECT_FALSE(read.Value().ended) << size;
      ++whole_records;
    } else {
      EXPECT_EQ(read.Error().rfind("at byte ", 0), 0u) << read.Error();
    }
  }
  // Three frames, two hashes and two snapshots make seven records; the screen change of the second
  // frame accounts for the eighth, and the header alone is the ninth valid prefix.
  EXPECT_EQ(whole_records, 9u) << "the header, then each of the records but the end";
}

// Byte offsets of the sample's fields, for the cases below.
constexpr size_t kVersionAt = 8;
constexpr size_t kGameVersionAt = 12;
// The version text starts at 16, after its 4-byte length at 12, and "inkcover test" is 13 bytes
// long. That puts the width at 45, the height at 49, the hash interval at 53 and the preference
// count at 61.
constexpr size_t kHeaderSizesAt = 16 + 13 + 16;  // after the version string and two u64

// The type of the value decides how many bytes are overwritten, hence the explicit casts in the
// cases. The caller must keep at + sizeof value within the vector.
template <class T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(ReplayFile, EachLieIsRefusedWithItsReason) {
  const std::vector<uint8_t> good = Bytes(Sample());
  const size_t firstRecord = EncodeReplayHeader(Sample().header).size();
  struct Case {
    const char* expected;
    void (*spoil)(std::vector<uint8_t>&, size_t firstRecord);
  };
  // Counted from the first record, the snapshot's tag is at 9 and its size at 10; frame 1 has its
  // tag at 17, duration at 18, event count at 22, first phase at 26 and first x at 27. In "0x640"
  // the x separates width 0 from height 640, and '88' is the character code of 'X'.
  const Case cases[] = {
      {"replay format version 2; this game reads version 1",
       [](auto& b, size_t) { Put(b, kVersionAt, uint32_t(2)); }},
      {"the game version is 1000000 bytes long, over the 4096 allowed",
       [](auto& b, size_t) { Put(b, kGameVersionAt, uint32_t(1'000'000)); }},
      {"screen size 0x640 is not 1 to 16384 a side",
       [](auto& b, size_t) { Put(b, kHeaderSizesAt, int32_t(0)); }},
      {"the hash interval is 0", [](auto& b, size_t) { Put(b, kHeaderSizesAt + 8, uint32_t(0)); }},
      {"5000 preferences, over the 1024 allowed",
       [](auto& b, size_t) { Put(b, kHeaderSizesAt + 16, uint32_t(5000)); }},
      {"unknown record '88'", [](auto& b, size_t at) { b[at] = 'X'; }},
      // The first records are the hash (9 bytes) and snapshot (8) of frame 0, then frame 1.
      {"frame 1 lasts a duration outside 0 to 1 seconds",
       [](auto& b, size_t at) { Put(b, at + 17 + 1, std::nanf("")); }},
      {"frame 1 has 5000 pointer events, over the 4096 allowed",
       [](auto& b, size_t at) { Put(b, at + 17 + 5, uint32_t(5000)); }},
      {"a pointer event of frame 1 has an unknown phase",
       [](auto& b, size_t at) { b[at + 17 + 9] = 7; }},
      {"a pointer event of frame 1 has an unknown phase or a coordinate that is not a number",
       [](auto& b, size_t at) { Put(b, at + 17 + 10, INFINITY); }},
      {"a snapshot of 4294967295 bytes, over the",
       [](auto& b, size_t at) { Put(b, at + 10, uint32_t(0xFFFFFFFF)); }},
      {"a second hash for frame 0", [](auto& b, size_t at) { b[at + 9] = 'H'; }},
      {"the end record counts 9 frames, the file 3",
       [](auto& b, size_t) { Put(b, b.size() - 8, uint64_t(9)); }},
      {"bytes follow the end record", [](auto& b, size_t) { b.push_back('H'); }},
      {"not a replay file", [](auto& b, size_t) { b[0] = 'X'; }},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so one spoiled field doesn't carry over into the next.
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes, firstRecord);
    Result<Replay> read = ParseReplay(bytes);
    ASSERT_FALSE(read) << c.expected;
    EXPECT_NE(read.Error().find(c.expected), std::string::npos) << read.Error();
  }
}

}  // namespace
}  // namespace ink
