// The level report: how one run's trace is read, and a short report of the real game end to
// end, its table, JSON and chart.
#include "tools/playtest.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

namespace ink {
namespace {

TEST(Playtest, ARunsEndIsReadFromItsTrace) {
  test::TempDir dir;
  struct Case {
    const char* trace;
    bool won;
    std::string cause;
    double seconds;
  };
  const Case cases[] = {
      {R"({"t":0.4,"event":"level_started"}
{"t":6.9,"event":"outcome","outcome":"Win","level":0})",
       true, "", 6.5},
      {R"({"t":1.0,"event":"level_started"}
{"t":3.5,"event":"outcome","outcome":"Lose","level":4,"cause":"enemy"}
{"t":9.0,"event":"outcome","outcome":"Win","level":4})",
       false, "enemy", 2.5},
      {R"({"t":1.0,"event":"level_started"}
{"t":5.0,"event":"outcome","outcome":"LoseCutScene","level":1,"cause":"detected"})",
       false, "detected", 4.0},
      // A run the bot never brought to an outcome (the cap on its length) is no win.
      {R"({"t":1.0,"event":"level_started"})", false, "unfinished", 0.0},
  };
  for (const Case& c : cases) {
    test::WriteText(dir / "trace.jsonl", std::string(c.trace) + "\n");
    Result<tools::RunResult> run = tools::ReadRun(dir / "trace.jsonl");
    ASSERT_TRUE(run) << run.Error();
    EXPECT_EQ(run.Value().won, c.won) << c.trace;
    EXPECT_EQ(run.Value().cause, c.cause) << c.trace;
    EXPECT_NEAR(run.Value().seconds, c.seconds, 1e-9) << c.trace;
  }
  EXPECT_FALSE(tools::ReadRun(dir / "missing.jsonl"));
}

TEST(Playtest, AShortReportPlaysTheLevelsAndWritesItsTableJsonAndChart) {
  test::TempDir dir;
  // The first level, and a solo one when the game has one (else the last level).
  Result<std::vector<tools::PlaytestLevel>> shipped =
      tools::ShippedLevels(INK_SOURCE_CONTENT_DIR, {});
  ASSERT_TRUE(shipped && shipped.Value().size() >= 2) << (shipped ? "" : shipped.Error());
  std::vector<tools::PlaytestLevel> picked = {shipped.Value().front(), shipped.Value().back()};
  for (const tools::PlaytestLevel& level : shipped.Value()) {
    if (level.mechanics.solo) {
      picked[1] = level;
      break;
    }
  }
  auto shortName = [](const tools::PlaytestLevel& l) { return l.name.substr(7); };
  const std::string command =
      std::string("'") + INK_INKCONTENT + "' playtest --content '" + INK_SOURCE_CONTENT_DIR +
      "' --game '" + INK_GAME + "' --seeds 2 --skills novice,expert --json '" +
      (dir / "report.json") + "' --chart '" + (dir / "chart.png") + "' level01 solo01 >'" +
      (dir / "out.txt") + "' 2>'" + (dir / "err.txt") + "'";
  int status = std::system(command.c_str());
  const std::string out = test::ReadText(dir / "out.txt");
  const std::string err = test::ReadText(dir / "err.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
  // The progress ends on every run done: 2 levels, 2 skills, 2 seeds.
  EXPECT_NE(err.find("playtest: 8/8 runs"), std::string::npos) << err;
  for (const tools::PlaytestLevel& level : picked) {
    EXPECT_NE(out.find(shortName(level)), std::string::npos) << out;
  }

  nlohmann::json report = nlohmann::json::parse(test::ReadText(dir / "report.json"));
  ASSERT_EQ(report["levels"].size(), 2u) << report;
  EXPECT_EQ(report["skills"], nlohmann::json({"novice", "expert"}));
  for (size_t i = 0; i < picked.size(); ++i) {
    const nlohmann::json& level = report["levels"][i];
    SCOPED_TRACE(level.dump());
    // In the game's order, each at its place in its phase.
    EXPECT_EQ(level["template"], picked[i].name);
    EXPECT_EQ(level["phase"], picked[i].random ? "random" : "ordered");
    std::string place = std::to_string(picked[i].place);
    if (picked[i].random) place.insert(place.begin(), 'R');
    EXPECT_EQ(level["place"], place);
    EXPECT_GE(level["mechanics"]["walls"], 1);
    EXPECT_EQ(level["mechanics"]["solo"], picked[i].mechanics.solo);
    EXPECT_GT(level["meanSeconds"], 0.0);
    for (const char* skill : {"novice", "expert"}) {
      const nlohmann::json& s = level["skills"][skill];
      EXPECT_EQ(s["runs"], 2);
      int lost = 0;
      for (const auto& [cause, n] : s["losses"].items()) lost += n.get<int>();
      EXPECT_EQ(s["wins"].get<int>() + lost, 2) << "every run is a win or a loss with its cause";
    }
    // The expert wins every shipped level on every seed.
    EXPECT_EQ(level["skills"]["expert"]["wins"], 2);
  }

  // A PNG whose header gives a chart wide enough for two levels' bars.
  const std::string png = test::ReadText(dir / "chart.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto word = [&png](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_GE(word(16), 100u);
  EXPECT_GE(word(20), 100u);
}

}  // namespace
}  // namespace ink
