// The level report: how one run's trace is read, and a short report of the real game end to
// end, its table, JSON and chart.
#include "tools/playtest.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

namespace ink {
namespace {

// The first level of one of the level manager's lists in the main scene: "level01".
std::string FirstListed(const std::string& list) {
  std::string found;
  std::function<void(const nlohmann::json&)> search = [&](const nlohmann::json& j) {
    if (!found.empty()) return;
    if (j.is_object()) {
      auto it = j.find(list);
      if (it != j.end() && it->is_array() && !it->empty() && (*it)[0].is_string()) {
        found = (*it)[0].get<std::string>().substr(std::string("asset:levels/").size());
        return;
      }
    }
    if (j.is_structured()) {
      for (const nlohmann::json& child : j) search(child);
    }
  };
  search(
      nlohmann::json::parse(test::ReadText(std::string(INK_SOURCE_CONTENT_DIR) + "/scene.json")));
  return found;
}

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
  // The first ordered level and the first of the random phase, as the main scene lists them.
  const std::vector<std::string> picked = {FirstListed("levels"), FirstListed("randLevels")};
  ASSERT_FALSE(picked[0].empty() || picked[1].empty());
  const std::string command =
      std::string("'") + INK_INKCONTENT + "' playtest --content '" + INK_SOURCE_CONTENT_DIR +
      "' --game '" + INK_GAME + "' --seeds 2 --skills casual --json '" + (dir / "report.json") +
      "' --chart '" + (dir / "chart.png") + "' " + picked[0] + " " + picked[1] + " >'" +
      (dir / "out.txt") + "' 2>'" + (dir / "err.txt") + "'";
  int status = std::system(command.c_str());
  const std::string out = test::ReadText(dir / "out.txt");
  const std::string err = test::ReadText(dir / "err.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
  // The progress ends on every run done: 2 levels, 2 seeds.
  EXPECT_NE(err.find("playtest: 4/4 runs"), std::string::npos) << err;
  for (const std::string& level : picked) EXPECT_NE(out.find(level), std::string::npos) << out;

  nlohmann::json report = nlohmann::json::parse(test::ReadText(dir / "report.json"));
  ASSERT_EQ(report["levels"].size(), 2u) << report;
  EXPECT_EQ(report["skills"], nlohmann::json({"casual"}));
  for (size_t i = 0; i < picked.size(); ++i) {
    const nlohmann::json& level = report["levels"][i];
    SCOPED_TRACE(level.dump());
    // In the game's order, the random level at its place in the random phase.
    EXPECT_EQ(level["template"], "levels/" + picked[i]);
    EXPECT_EQ(level["phase"], i == 0 ? "ordered" : "random");
    EXPECT_EQ(level["place"], i == 0 ? "1" : "R1");
    EXPECT_GE(level["mechanics"]["walls"], 1);
    EXPECT_GT(level["meanSeconds"], 0.0);
    const nlohmann::json& casual = level["skills"]["casual"];
    EXPECT_EQ(casual["runs"], 2);
    int lost = 0;
    for (const auto& [cause, n] : casual["losses"].items()) lost += n.get<int>();
    EXPECT_EQ(casual["wins"].get<int>() + lost, 2) << "every run is a win or a loss with its cause";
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
