#include "app/options.h"

#include <gtest/gtest.h>

namespace ink {
namespace {

TEST(Options, DefaultsAndEveryOption) {
  std::string error;
  auto none = ParseOptions({}, error);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->headless);
  EXPECT_FALSE(none->frames);  // the runner decides: 600 headless, no limit in a window
  EXPECT_EQ(none->seed, 1u);

  auto o = ParseOptions(
      {"--headless", "--frames",     "30",         "--content",    "c",       "--data-dir",
       "d",          "--seed",       "42",         "--trace",      "t.jsonl", "--dump-scene",
       "0:a.json",   "--dump-scene", "12:b.json",  "--frame-time", "0.02",    "--size",
       "720x1280",   "--screenshot", "5:shot.png", "--script",     "run.json"},
      error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 30);
  EXPECT_EQ(o->contentDir, "c");
  EXPECT_EQ(o->dataDir, "d");
  EXPECT_EQ(o->seed, 42u);
  EXPECT_EQ(o->traceFile, "t.jsonl");
  ASSERT_EQ(o->dumps.size(), 2u);
  EXPECT_EQ(o->dumps[1].frame, 12);
  EXPECT_EQ(o->dumps[1].file, "b.json");
  EXPECT_FLOAT_EQ(o->frameTime, 0.02f);
  EXPECT_EQ(o->width, 720);
  EXPECT_EQ(o->height, 1280);
  ASSERT_EQ(o->screenshots.size(), 1u);
  EXPECT_EQ(o->screenshots[0].frame, 5);
  EXPECT_EQ(o->screenshots[0].file, "shot.png");
  EXPECT_EQ(o->scriptFile, "run.json");
  EXPECT_FALSE(o->autoplay);

  auto bot = ParseOptions({"--headless", "--autoplay", "--bot-ignores-enemies"}, error);
  ASSERT_TRUE(bot) << error;
  EXPECT_TRUE(bot->autoplay);
  EXPECT_TRUE(bot->botIgnoresEnemies);
}

TEST(Options, RefusesBadValuesWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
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
      // The run stops at --frames: these would never be written.
      {{"--frames", "5", "--dump-scene", "10:d.json"},
       "--dump-scene 10:d.json lies beyond --frames 5"},
      {{"--dump-scene", "6:d.json", "--frames", "5"}, "lies beyond --frames 5"},
      {{"--frames", "2", "--screenshot", "3:s.png"}, "--screenshot 3:s.png lies beyond --frames 2"},
      // One finger at a time.
      {{"--autoplay", "--script", "run.json"}, "--autoplay and --script both want the pointer"},
      {{"--bot-ignores-enemies"}, "--bot-ignores-enemies needs --autoplay"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ink
