// The runner end to end: the real binary on real content, its exit codes, trace and dump.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/game_run.h"
#include "tests/support/json_lines.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::GameRun;
using test::ReadJsonLines;
using test::ReadText;
using test::RunGame;
using test::TempDir;
using test::WriteText;

TEST(Headless, RunsTheSceneWritesTraceAndDumps) {
  TempDir dir;
  GameRun run = RunGame(dir, "--headless --frames 30 --data-dir '" + dir.Path() + "' --trace '" +
                                 (dir / "trace.jsonl") + "' --dump-scene '0:" + (dir / "d0.json") +
                                 "' --dump-scene '30:" + (dir / "d30.json") + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  auto trace = ReadJsonLines(dir / "trace.jsonl");
  ASSERT_FALSE(trace.empty());
  for (auto& line : trace) {
    EXPECT_TRUE(line.contains("frame") && line.contains("t") && line.contains("event")) << line;
  }
  // The last line says what the last frame costs to draw and to simulate, as the summary does.
  const nlohmann::json& last = trace.back();
  EXPECT_EQ(last["text"], "ran 30 frames") << last;
  ASSERT_TRUE(last["drawCalls"].is_number_integer()) << last;
  EXPECT_GT(last["drawCalls"].get<int>(), 0) << last;
  EXPECT_GT(last["triangles"].get<int64_t>(), 0) << last;
  EXPECT_GE(last["awakeBodies"].get<int>(), 0) << last;
  EXPECT_NE(run.out.find("inkcover: the last frame draws in " +
                         std::to_string(last["drawCalls"].get<int>()) + " calls, " +
                         std::to_string(last["triangles"].get<int64_t>()) + " triangles; " +
                         std::to_string(last["awakeBodies"].get<int>()) + " bodies awake"),
            std::string::npos)
      << run.out;

  for (const char* file : {"d0.json", "d30.json"}) {
    auto dump = nlohmann::json::parse(ReadText(dir / file));
    std::string text = dump.dump();
    EXPECT_NE(text.find("Main Camera"), std::string::npos) << file;
  }
}

// A dump past the end of the run is refused up front, never silently left unwritten.
TEST(Headless, ADumpBeyondTheRunIsRefused) {
  TempDir dir;
  std::string late = dir / "late.json";
  GameRun beyondDefault =
      RunGame(dir, "--headless --data-dir '" + dir.Path() + "' --dump-scene '601:" + late + "'");
  EXPECT_EQ(beyondDefault.exitCode, 2);
  EXPECT_NE(beyondDefault.err.find("beyond the run's 600 frames"), std::string::npos)
      << beyondDefault.err;
  GameRun beyondFrames = RunGame(
      dir, "--headless --frames 5 --data-dir '" + dir.Path() + "' --dump-scene '10:" + late + "'");
  EXPECT_EQ(beyondFrames.exitCode, 2);
  EXPECT_NE(beyondFrames.err.find("beyond --frames 5"), std::string::npos) << beyondFrames.err;
  EXPECT_FALSE(std::filesystem::exists(late));
}

// Every run says its seed on stdout and first in the trace: 1 headless unless one is given.
TEST(Headless, TheSeedIsPrintedAndTracedFirst) {
  struct Case {
    std::string args;
    std::string seed;
  };
  const Case cases[] = {{"", "1"}, {"--seed 18446744073709551615", "18446744073709551615"}};
  for (const Case& c : cases) {
    TempDir dir;
    GameRun run = RunGame(dir, "--headless --frames 1 --data-dir '" + dir.Path() + "' --trace '" +
                                   (dir / "trace.jsonl") + "' " + c.args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(
        run.out.starts_with("inkcover: seed " + c.seed + " (repeat with --seed " + c.seed + ")\n"))
        << run.out;
    std::string trace = ReadText(dir / "trace.jsonl");
    EXPECT_TRUE(
        trace.starts_with("{\"frame\":0,\"t\":0.0,\"event\":\"run\",\"seed\":" + c.seed + "}\n"))
        << trace;
    // One frame, in the singular.
    EXPECT_NE(run.err.find("ran 1 frame\n"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("inkcover: 1 frame, "), std::string::npos) << run.out;
  }
}

// With screenshots the run ends once the last one, and any later scene dump, is written,
// whatever --frames says.
TEST(Headless, AScreenshotRunEndsAfterTheLastRequest) {
  TempDir dir;
  GameRun run = RunGame(dir, "--frames 600 --data-dir '" + dir.Path() + "' --screenshot '2:" +
                                 (dir / "s.png") + "' --dump-scene '4:" + (dir / "d.json") + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("inkcover: 4 frames, "), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "s.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "d.json"));
}

// Reference images can rely on a screenshot: the same frame comes out byte for byte whether
// Mesa rasterises on one thread or on several (under the sanitizers both runs use one).
TEST(Headless, AScreenshotIsTheSameOnOneThreadAndOnMany) {
  TempDir dir;
  WriteText(dir / "prefs.json", "{\"lvl\": 7}\n");
  std::string shots[2];
  for (int threads : {0, 4}) {
    std::string file = dir / ("threads" + std::to_string(threads) + ".png");
    GameRun run =
        RunGame(dir, "--autoplay --data-dir '" + dir.Path() + "' --screenshot '10:" + file + "'",
                "env LP_NUM_THREADS=" + std::to_string(threads));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    shots[threads ? 1 : 0] = ReadText(file);
  }
  ASSERT_FALSE(shots[0].empty());
  EXPECT_TRUE(shots[0] == shots[1]) << "the two screenshots differ";
}

// An output that can never be written is refused before the game starts, with the system's
// reason; a data folder that is a file is a bad command line.
TEST(Headless, OutputsAndTheDataFolderAreCheckedAtTheStart) {
  TempDir dir;
  WriteText(dir / "file", "");
  struct Case {
    std::string args;
    int exitCode;
    std::string says;
  };
  const Case cases[] = {
      {"--dump-scene '3:" + (dir / "none/d.json") + "'", 1,
       "inkcover: cannot write the scene dump " + (dir / "none/d.json") +
           ": No such file or directory\n"},
      {"--screenshot '3:" + (dir / "none/s.png") + "'", 1,
       "inkcover: cannot write the screenshot " + (dir / "none/s.png") +
           ": No such file or directory\n"},
      {"--trace '" + (dir / "none/t.jsonl") + "'", 1,
       "inkcover: cannot write the trace file " + (dir / "none/t.jsonl") +
           ": No such file or directory\n"},
      {"--dump-scene '3:" + dir.Path() + "'", 1, "Is a directory"},
      {"--data-dir '" + (dir / "file") + "'", 2,
       "inkcover: --data-dir expects a folder, got \"" + (dir / "file") + "\": it is a file\n"},
  };
  for (const Case& c : cases) {
    std::string data = c.args.starts_with("--data-dir") ? "" : " --data-dir '" + dir.Path() + "'";
    GameRun run = RunGame(dir, "--headless --frames 5" + data + " " + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("scene loaded"), std::string::npos) << "the game started: " << run.err;
  }
}

TEST(Headless, BadContentExitsNonZeroNamingTheFile) {
  TempDir dir;
  std::filesystem::create_directories(dir / "content");
  WriteText(dir / "content/scene.json", "{\"name\": \"Main\",\n  \"children\": [}\n");
  GameRun bad = RunGame(dir, "--headless --frames 1 --content '" + (dir / "content") +
                                 "' --data-dir '" + dir.Path() + "'");
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("scene.json:2:"), std::string::npos) << bad.err;

  GameRun missing = RunGame(dir, "--headless --frames 1 --content '" + (dir / "nowhere") +
                                     "' --data-dir '" + dir.Path() + "'");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("scene.json"), std::string::npos) << missing.err;
}

// A damaged level (its file, or its navmesh: a level file edited since its bake leaves the
// navmesh stale) is reported at start and skipped when its turn comes; it keeps its slot, so
// the next level keeps its number. With every level damaged there is nothing to play.
TEST(Headless, ADamagedLevelIsSkippedAndWithNoLevelLeftTheGameSaysSo) {
  namespace fs = std::filesystem;
  TempDir dir;
  fs::copy(INK_SOURCE_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
  WriteText(dir / "content/levels/level02.json", "{\"name\": ");
  WriteText(dir / "content/levels/level03.json",
            ReadText(dir / "content/levels/level03.json") + " ");
  WriteText(dir / "prefs.json", "{\"lvl\": 1}");
  const std::string args = "--headless --autoplay --frames 30 --content '" + (dir / "content") +
                           "' --data-dir '" + dir.Path() + "' --trace '" + (dir / "t.jsonl") + "'";
  GameRun run = RunGame(dir, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* said :
       {"LevelManager.levels[1]: asset:levels/level02 is damaged", "navmesh data is stale",
        "level 1 did not load at start (see above); skipping it",
        "level 2 did not load at start (see above); skipping it"}) {
    EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
  }
  std::vector<nlohmann::json> loads;
  for (const nlohmann::json& line : ReadJsonLines(dir / "t.jsonl")) {
    if (line["event"] == "level_loaded") loads.push_back(line);
  }
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0]["level"], 3);

  for (const auto& level : fs::directory_iterator(dir / "content/levels")) {
    WriteText(level.path(), "{");
  }
  GameRun none = RunGame(dir, args);
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("cannot start: no level in " + (dir / "content") + " can be played"),
            std::string::npos)
      << none.err;
}

// A bad command line gets its one reason and a pointer to --help, which has the usage.
TEST(Headless, ABadCommandLineSaysWhyAndPointsToTheHelp) {
  TempDir dir;
  GameRun bad = RunGame(dir, "--frames nope");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err,
            "inkcover: --frames expects a whole number of frames, got \"nope\"\n"
            "try 'inkcover --help'\n");
  GameRun help = RunGame(dir, "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

TEST(Headless, AScriptIsCheckedBeforeTheRunStarts) {
  TempDir dir;
  WriteText(dir / "good.json", R"({"events": [{"t": 0.1, "type": "down", "x": 270, "y": 480},
                                               {"t": 0.2, "type": "up", "x": 270, "y": 480}]})");
  WriteText(dir / "bad.json", R"({"events": [{"t": 0.1, "type": "up", "x": 270, "y": 480}]})");
  GameRun good = RunGame(dir, "--headless --frames 30 --data-dir '" + dir.Path() + "' --script '" +
                                  (dir / "good.json") + "'");
  EXPECT_EQ(good.exitCode, 0) << good.err;
  GameRun bad = RunGame(dir, "--headless --frames 30 --data-dir '" + dir.Path() + "' --script '" +
                                 (dir / "bad.json") + "'");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("bad.json: events[0]"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace ink
