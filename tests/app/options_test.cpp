/*
 * Pins down how the command line becomes an Options value, or an error that says why it was
 * refused. The first test parses several argument lists and checks the resulting fields against
 * the defaults. The second feeds ParseOptions a table of bad lists and looks for the expected
 * reason in each error. The last compares the text from Usage() with the README.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace ink {
namespace {

// One empty parse supplies the defaults, and further parses cover the options in groups. They
// cannot share a single list, because some options refuse each other: --autoplay does not go with
// --script, and --random-pointer goes with neither.
TEST(Options, DefaultsAndEveryOption) {
  Result<Options> parsedNone = ParseOptions({});
  ASSERT_TRUE(parsedNone) << parsedNone.Error();
  // A reference into parsedNone, which lives to the end of the test, so the checks further down
  // can still compare against the defaults.
  const Options& none = parsedNone.Value();
  EXPECT_FALSE(none.headless);
  EXPECT_FALSE(none.frames);  // the runner decides: 600 headless, no limit in a window
  // A user could type this same number, so the value alone cannot tell "--seed 1" from no seed at
  // all; seedGiven does.
  EXPECT_EQ(none.seed, 1u);
  EXPECT_FALSE(none.seedGiven);  // a window then draws its own

  // The frames asked for by the dumps and the screenshot (0, 12 and 5) must stay within --frames
  // 30, or the whole list is refused.
  Result<Options> parsed = ParseOptions(
      {"--headless", "--frames",     "30",         "--content",    "c",       "--data-dir",
       "d",          "--seed",       "42",         "--trace",      "t.jsonl", "--dump-scene",
       "0:a.json",   "--dump-scene", "12:b.json",  "--frame-time", "0.02",    "--size",
       "720x1280",   "--screenshot", "5:shot.png", "--script",     "run.json"});
  ASSERT_TRUE(parsed) << parsed.Error();
  const Options& o = parsed.Value();
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.contentDir, "c");
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.traceFile, "t.jsonl");
  // Unlike a plain value option, --dump-scene adds an entry each time it is given. The size is
  // asserted first because dumps[1] below would otherwise read past the end.
  ASSERT_EQ(o.dumps.size(), 2u);
  EXPECT_EQ(o.dumps[1].frame, 12);
  EXPECT_EQ(o.dumps[1].file, "b.json");
  EXPECT_FLOAT_EQ(o.frameTime, 0.02f);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  ASSERT_EQ(o.screenshots.size(), 1u);
  EXPECT_EQ(o.screenshots[0].frame, 5);
  EXPECT_EQ(o.screenshots[0].file, "shot.png");
  EXPECT_EQ(o.scriptFile, "run.json");
  EXPECT_FALSE(o.autoplay);

  Result<Options> bot = ParseOptions({"--headless", "--autoplay", "--bot-ignores-enemies"});
  ASSERT_TRUE(bot) << bot.Error();
  EXPECT_TRUE(bot.Value().autoplay);
  EXPECT_TRUE(bot.Value().botIgnoresEnemies);
  Result<Options> soak = ParseOptions({"--autoplay", "--autoplay-levels", "50"});
  ASSERT_TRUE(soak) << soak.Error();
  EXPECT_EQ(soak.Value().autoplayLevels, 50);
  EXPECT_TRUE(ParseOptions({"--random-pointer"}).Value().randomPointer);
  // --skill is accepted only beside --autoplay. --level is tried here and not with --record below,
  // since that pair is refused.
  Result<Options> skilled = ParseOptions({"--autoplay", "--skill", "novice", "--level", "solo01"});
  ASSERT_TRUE(skilled) << skilled.Error();
  EXPECT_EQ(skilled.Value().botSkill, "novice");
  EXPECT_EQ(skilled.Value().level, "solo01");
  EXPECT_EQ(none.botSkill, "expert");

  Result<Options> replays = ParseOptions(
      {"--record", "r.replay", "--hash-every", "1", "--snapshot-every", "0", "--autoplay"});
  ASSERT_TRUE(replays) << replays.Error();
  EXPECT_EQ(replays.Value().recordFile, "r.replay");
  EXPECT_EQ(replays.Value().hashEvery, 1);
  // Zero is the lowest value --snapshot-every takes, while --hash-every starts at 1; the table of
  // refusals holds the other side of both limits.
  EXPECT_EQ(replays.Value().snapshotEvery, 0);
  EXPECT_EQ(none.hashEvery, kDefaultHashEvery);
  EXPECT_EQ(none.snapshotEvery, kDefaultSnapshotEvery);

  // A value option given twice keeps the last, as a hand-typed correction means.
  Result<Options> twice = ParseOptions({"--frames", "3", "--seed", "7", "--frames", "4"});
  ASSERT_TRUE(twice) << twice.Error();
  EXPECT_EQ(twice.Value().frames, 4);
}

TEST(Options, RefusesBadValuesWithAReason) {
  test::TempDir dir;
  test::WriteText(dir / "file", "");
  // The message is only a part of the expected error, so a case can name the telling words and
  // leave the rest of the wording free.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Some conflicts depend on two options that may come in either order. "--dump-scene 6:d.json"
  // before "--frames 5" must fail just as it would after it, so the limit can be checked only once
  // the whole list has been read.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames expects a whole number"},
      {{"--frames", "-3"}, "--frames expects a whole number"},
      {{"--seed", "1x"}, "--seed expects"},
      {{"--frame-time", "0"}, "--frame-time expects"},
      {{"--frame-time", "nan"}, "--frame-time expects"},
      {{"--dump-scene", "12"}, "--dump-scene expects FRAME:FILE"},
      {{"--dump-scene", "x:f.json"}, "--dump-scene expects FRAME:FILE"},
      {{"--dump-scene", "3:"}, "--dump-scene expects FRAME:FILE"},
      {{"--size"}, "--size needs a value"},
      {{"--size", "540"}, "--size expects WIDTHxHEIGHT"},
      {{"--size", "0x960"}, "--size expects WIDTHxHEIGHT"},
      {{"--size", "540x-1"}, "--size expects WIDTHxHEIGHT"},
      {{"--size", "99999x960"}, "--size expects WIDTHxHEIGHT"},
      {{"--screenshot", "3:shot.jpg"}, "--screenshot expects FRAME:FILE.png"},
      {{"--screenshot", "shot.png"}, "--screenshot expects FRAME:FILE.png"},
      {{"--fly"}, "unknown option \"--fly\""},
      {{"--headless", "level01"}, "unknown option \"level01\""},
      // The data folder is created when missing, but a file in its place would fail every save.
      {{"--data-dir", dir / "file"},
       "--data-dir expects a folder, got \"" + (dir / "file") + "\": it is a file"},
      {{"--data-dir", dir / "file/sub"}, "--data-dir expects a folder"},
      // The run stops at --frames: these would never be written.
      {{"--frames", "5", "--dump-scene", "10:d.json"},
       "--dump-scene 10:d.json lies beyond --frames 5"},
      {{"--dump-scene", "6:d.json", "--frames", "5"}, "lies beyond --frames 5"},
      {{"--frames", "2", "--screenshot", "3:s.png"}, "--screenshot 3:s.png lies beyond --frames 2"},
      // One finger at a time.
      {{"--autoplay", "--script", "run.json"}, "--autoplay and --script both want the pointer"},
      {{"--bot-ignores-enemies"}, "--bot-ignores-enemies needs --autoplay"},
      // Replays: intervals of frames; a replay brings its own start and finger.
      {{"--hash-every", "0"}, "--hash-every expects a whole number of frames from 1"},
      {{"--snapshot-every", "-1"}, "--snapshot-every expects a whole number of frames from 0"},
      {{"--replay", "r.replay", "--data-dir", dir / "d"}, "it takes no --data-dir"},
      {{"--replay", "r.replay", "--record", "again.replay"}, "it takes no --record"},
      {{"--random-pointer", "--autoplay"}, "--random-pointer wants the pointer"},
      {{"--script", "run.json", "--random-pointer"}, "--random-pointer wants the pointer"},
      {{"--autoplay-levels", "3"}, "--autoplay-levels needs --autoplay"},
      {{"--autoplay", "--autoplay-levels", "0"}, "--autoplay-levels expects a whole number"},
      {{"--autoplay", "--autoplay-levels", "many"}, "--autoplay-levels expects a whole number"},
      {{"--autoplay", "--skill", "pro"}, "--skill expects novice, casual or expert, got \"pro\""},
      {{"--skill", "casual"}, "--skill needs --autoplay"},
      {{"--level", "level01", "--record", "r.replay"}, "--level cannot be recorded or replayed"},
  };
  // The checks are EXPECT and not ASSERT, so one wrong case does not hide those after it.
  for (const Case& c : cases) {
    Result<Options> parsed = ParseOptions(c.args);
    EXPECT_FALSE(parsed) << c.args[0];
    EXPECT_NE(parsed.Error().find(c.message), std::string::npos) << parsed.Error();
  }
  EXPECT_TRUE(ParseOptions({"--data-dir", dir / "not-yet"})) << "a missing folder is created";
}

// The README shows the options as --help prints them; the two must not drift apart.
TEST(Options, TheReadmeQuotesTheHelpText) {
  std::string help = Usage();
  std::string readme = test::ReadText(std::string(INK_SOURCE_CONTENT_DIR) + "/../README.md");
  // The fences are part of the searched text, so a line added or dropped at either end of the
  // block fails as well. The help has to end with a newline for the closing fence to stand on its
  // own line.
  EXPECT_NE(readme.find("```\n" + help + "```\n"), std::string::npos)
      << "README.md's command line block differs from --help:\n"
      << help;
}

}  // namespace
}  // namespace ink
