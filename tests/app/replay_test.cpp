// Replays end to end: the real binary records a run and plays it back. Every file here is
// recorded by the test from the content as it is, so no content edit can break a fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/replay/replay_file.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::GameRun;
using test::RunGame;
using test::TempDir;

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

GameRun Record(const TempDir& dir, const std::string& file, const std::string& args) {
  return RunGame(dir, "--headless --data-dir " + Quoted(dir.Path()) + " --record " + Quoted(file) +
                          " " + args);
}

GameRun Play(const TempDir& dir, const std::string& file, const std::string& args = "") {
  return RunGame(dir, "--headless --replay " + Quoted(file) + " " + args);
}

Replay Load(const std::string& file) {
  Result<Replay> loaded = LoadReplay(file);
  EXPECT_TRUE(loaded) << loaded.Error();
  return loaded ? std::move(loaded.Value()) : Replay{};
}

void Save(const std::string& file, const Replay& replay) {
  Result<void> written = WriteReplay(file, replay);
  ASSERT_TRUE(written) << written.Error();
}

// The shipped content with one value changed: every squad member joins faster.
std::string ChangedContent(const TempDir& dir) {
  std::string copy = dir / "content";
  std::filesystem::copy(std::string(INK_SOURCE_CONTENT_DIR), copy,
                        std::filesystem::copy_options::recursive);
  std::string unit = copy + "/prefabs/squad_unit.json";
  std::string text = test::ReadText(unit);
  size_t at = text.find("\"JoinSpeed\": 7,");
  EXPECT_NE(at, std::string::npos) << "the squad unit prefab no longer sets JoinSpeed to 7";
  if (at != std::string::npos) text.replace(at, 15, "\"JoinSpeed\": 8,");
  test::WriteText(unit, text);
  return copy;
}

// GCC says so with __SANITIZE_ADDRESS__, clang (the sanitizer build's compiler) only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The bot plays every shipped level; its run, played back without it, ends with every hash
// and snapshot equal. Under the sanitizers the run is cut to its first levels.
TEST(Replay, AnAutoplayRunOfEveryLevelReplaysWithEveryHashEqual) {
  TempDir dir;
  std::string file = dir / "run.replay";
  GameRun recorded = Record(dir, file, kSanitized ? "--autoplay --frames 2400" : "--autoplay");
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  Replay replay = Load(file);
  EXPECT_TRUE(replay.ended);
  EXPECT_EQ(replay.hashes.size(), replay.frames.size() / 60 + 1);
  EXPECT_EQ(replay.snapshots.size(), replay.frames.size() / 1800 + 1);

  GameRun played = Play(dir, file, "--trace " + Quoted(dir / "trace.jsonl"));
  ASSERT_EQ(played.exitCode, 0) << played.err;
  EXPECT_NE(played.out.find("replay of " + std::to_string(replay.frames.size()) + " frames: " +
                            std::to_string(replay.hashes.size()) + " state hashes and " +
                            std::to_string(replay.snapshots.size()) + " snapshots equal"),
            std::string::npos)
      << played.out;
  if (!kSanitized) {
    EXPECT_NE(played.out.find("level 11 "), std::string::npos) << "every level was played again";
  }
}

// One value of the content changed: the replay is refused; played anyway (its checksum made
// to match), it diverges at the frame the value first counts, naming it.
TEST(Replay, ChangedContentIsRefusedAndWouldDivergeAtTheChangedField) {
  TempDir dir;
  std::string file = dir / "run.replay";
  ASSERT_EQ(Record(dir, file, "--autoplay --frames 3 --hash-every 1 --snapshot-every 1").exitCode,
            0);
  std::string content = ChangedContent(dir);

  GameRun refused = Play(dir, file, "--content " + Quoted(content));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("it was recorded with other content"), std::string::npos)
      << refused.err;

  std::string other = dir / "other.replay";
  ASSERT_EQ(Record(dir, other, "--frames 0 --content " + Quoted(content)).exitCode, 0);
  Replay replay = Load(file);
  replay.header.contentChecksum = Load(other).header.contentChecksum;
  Save(file, replay);
  GameRun diverged = Play(dir, file, "--content " + Quoted(content));
  EXPECT_EQ(diverged.exitCode, 1);
  EXPECT_NE(diverged.err.find("the replay diverges at frame 1: node /Main/Game/Squad/Slot0/"
                              "Member0, component PlayerUnit, field JoinSpeed: recorded 7, "
                              "replayed 8"),
            std::string::npos)
      << diverged.err;
}

// A finger moved in one frame's record: the hash of that very frame differs. Without a
// snapshot there, the field is named at the next one.
TEST(Replay, AChangedPointerEventDivergesAtItsFrame) {
  TempDir dir;
  std::string file = dir / "run.replay";
  ASSERT_EQ(
      Record(dir, file, "--autoplay --frames 120 --hash-every 1 --snapshot-every 100").exitCode, 0);
  Replay replay = Load(file);
  size_t moved = 0;
  for (size_t i = 0; i < replay.frames.size() && !moved; ++i) {
    for (PointerEvent& e : replay.frames[i].events) {
      if (e.phase == PointerPhase::Move && !moved) {
        e.position.x += 40.0f;
        moved = i + 1;
      }
    }
  }
  ASSERT_GT(moved, 0u) << "the bot never dragged";
  ASSERT_LT(moved, 100u);
  Save(file, replay);
  GameRun played = Play(dir, file);
  EXPECT_EQ(played.exitCode, 1);
  EXPECT_NE(played.err.find("the replay diverges at frame " + std::to_string(moved) +
                            ": its state hash differs from the recording (the snapshot of "
                            "frame 0, the nearest before it, is equal); at frame 100, the next "
                            "snapshot, node "),
            std::string::npos)
      << played.err;
}

// What is refused before a frame plays, each with its reason.
TEST(Replay, RefusesWhatItCannotPlay) {
  TempDir dir;
  std::string file = dir / "run.replay";
  ASSERT_EQ(Record(dir, file, "--frames 2").exitCode, 0);
  Replay otherVersion = Load(file);
  otherVersion.header.gameVersion = "inkcover 0.0";
  Save(dir / "old.replay", otherVersion);
  test::WriteText(dir / "junk.replay", "not a replay at all");

  struct Case {
    std::string args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"--replay " + Quoted(dir / "old.replay"), 1,
       "it was recorded by inkcover 0.0, this is inkcover"},
      {"--replay " + Quoted(dir / "junk.replay"), 1,
       "at byte 0: not a replay file (it does not start with INKRPLAY)"},
      {"--replay " + Quoted(dir / "missing.replay"), 1, "missing.replay"},
      {"--replay " + Quoted(file) + " --autoplay", 2,
       "--replay plays the recorded run; it takes "
       "no --autoplay"},
      {"--replay " + Quoted(file) + " --seed 3", 2, "it takes no --seed"},
  };
  for (const Case& c : cases) {
    GameRun run = RunGame(dir, "--headless " + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
  }
}

// A scripted run records and replays like the bot's; the replay cut short by --frames checks
// only what it played.
TEST(Replay, AScriptedRunReplaysAndFramesCutItShort) {
  TempDir dir;
  std::string script = dir / "script.json";
  test::WriteText(script, R"({"events": [{"t": 0.3, "type": "down", "x": 270, "y": 300},
                                         {"t": 0.5, "type": "move", "x": 300, "y": 420},
                                         {"t": 0.9, "type": "up", "x": 300, "y": 420}]})");
  std::string file = dir / "run.replay";
  ASSERT_EQ(Record(dir, file, "--frames 90 --hash-every 1 --script " + Quoted(script)).exitCode, 0);
  GameRun whole = Play(dir, file);
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_NE(whole.out.find("replay of 90 frames: 91 state hashes and 1 snapshot equal"),
            std::string::npos)
      << whole.out;
  GameRun cut = Play(dir, file, "--frames 30");
  EXPECT_EQ(cut.exitCode, 0) << cut.err;
  EXPECT_NE(cut.out.find("replay of 30 frames: 31 state hashes"), std::string::npos) << cut.out;
}

}  // namespace
}  // namespace ink
