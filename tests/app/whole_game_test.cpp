// The whole game end to end: the real binary plays the shipped levels headless. The bot wins
// every one of them in order, and scripted fingers lose in each of the ways a level is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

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

// The ordered levels as shipped; the solo levels come once the squad's basics are taught.
const char* const kOrdered[] = {
    "levels/level01", "levels/level02", "levels/level03", "levels/level04", "levels/solo01",
    "levels/level05", "levels/level06", "levels/level07", "levels/level08", "levels/level09",
    "levels/level10", "levels/level11", "levels/solo03",  "levels/level12", "levels/level13",
    "levels/level14", "levels/level15", "levels/level16", "levels/level17", "levels/level18",
    "levels/solo04",  "levels/level19", "levels/level20", "levels/level21", "levels/level22",
    "levels/level23", "levels/level24", "levels/level25", "levels/level26", "levels/level27"};
constexpr int kOrderedLevels = int(std::size(kOrdered));
// The random phase's levels as shipped.
const char* const kRandom[] = {"levels/random01", "levels/random02", "levels/random03",
                               "levels/solo02",   "levels/random04", "levels/random05",
                               "levels/random06", "levels/random07", "levels/random08",
                               "levels/random09", "levels/random10", "levels/solo05"};
constexpr int kRandomLevels = int(std::size(kRandom));

std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace,
                                   const std::string& name) {
  std::vector<nlohmann::json> found;
  for (const nlohmann::json& line : trace) {
    if (line["event"] == name) found.push_back(line);
  }
  return found;
}

// A headless run from a data folder that may already hold the level number to play.
struct GameSession {
  TempDir dir;
  GameRun result;
  std::vector<nlohmann::json> trace;

  GameSession(const std::string& args, int storedLevel = -1) {
    if (storedLevel >= 0) {
      WriteText(dir / "prefs.json", "{\"lvl\": " + std::to_string(storedLevel) + "}\n");
    }
    result = RunGame(dir, "--headless --data-dir '" + dir.Path() + "' --trace '" +
                              (dir / "trace.jsonl") + "' " + args);
    trace = ReadJsonLines(dir / "trace.jsonl");
  }
};

// The bot plays the whole game in parts that ctest runs side by side: a stretch of the
// ordered levels each, and the first few of the random phase. (The random levels come up in
// no order, so winning each of them in one run takes many levels; they are also played one
// by one below.)
struct Stretch {
  int from;
  int count;
};

void PrintTo(const Stretch& part, std::ostream* os) {
  *os << "from level " << part.from + 1 << ", " << part.count << " level(s)";
}

class BotWins : public ::testing::TestWithParam<Stretch> {};

TEST_P(BotWins, EveryShippedLevelInOrder) {
  const Stretch part = GetParam();
  GameSession run("--autoplay --autoplay-levels " + std::to_string(part.count), part.from);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;

  std::vector<nlohmann::json> outcomes = Events(run.trace, "outcome");
  std::vector<nlohmann::json> loads = Events(run.trace, "level_loaded");
  ASSERT_EQ(outcomes.size(), size_t(part.count));
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const int number = part.from + int(i);
    EXPECT_EQ(outcomes[i]["outcome"], "Win") << outcomes[i];
    EXPECT_EQ(outcomes[i]["level"], number) << "one attempt a level, in order";
    std::string played = loads[i]["template"];
    // Only the solo levels are played by the single runner.
    EXPECT_EQ(loads[i]["mode"], played.starts_with("levels/solo") ? "solo" : "squad") << played;
    if (number < kOrderedLevels) {
      EXPECT_EQ(played, kOrdered[number]);
    } else {
      EXPECT_NE(std::find(std::begin(kRandom), std::end(kRandom), played), std::end(kRandom))
          << played;
      if (i > 0) {
        EXPECT_NE(played, loads[i - 1]["template"]) << "two random levels in a row differ";
      }
    }
  }

  // Each level's start and completion reached the analytics log; the stored number moved on.
  std::map<std::string, std::vector<std::string>> statuses;
  for (const nlohmann::json& line : ReadJsonLines(run.dir / "analytics.jsonl")) {
    statuses[line["progression"]].push_back(line["status"]);
  }
  for (size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(statuses[std::to_string(part.from + int(i))],
              (std::vector<std::string>{"start", "complete"}))
        << i;
  }
  nlohmann::json prefs = nlohmann::json::parse(ReadText(run.dir / "prefs.json"));
  EXPECT_EQ(prefs["lvl"], part.from + int(outcomes.size()));

  // The game said what happened along the way, and the run ends on a summary per level.
  EXPECT_GE(Events(run.trace, "wall_painted").size(), outcomes.size());
  EXPECT_FALSE(Events(run.trace, "enemy_killed").empty());
  EXPECT_FALSE(Events(run.trace, "unit_recruited").empty());
  EXPECT_EQ(Events(run.trace, "panel").size(), outcomes.size());
  std::string first = "level " + std::to_string(part.from + 1) + " " +
                      loads[0]["template"].get<std::string>() + ": Win after";
  EXPECT_NE(run.result.out.find(first), std::string::npos) << run.result.out;
  // The level the last NEXT loads is never played, so it has no line.
  EXPECT_EQ(run.result.out.find("unfinished"), std::string::npos) << run.result.out;
  for (const nlohmann::json& line : Events(run.trace, "log")) {
    EXPECT_NE(line["level"], "error") << line;
    EXPECT_NE(line["level"], "warning") << line;
  }
}

INSTANTIATE_TEST_SUITE_P(WholeGame, BotWins,
                         ::testing::Values(Stretch{0, 10}, Stretch{10, 10}, Stretch{20, 10},
                                           Stretch{kOrderedLevels, 4}),
                         [](const ::testing::TestParamInfo<Stretch>& info) {
                           return "From" + std::to_string(info.param.from + 1);
                         });

// Every random level on its own (--level), four to a part, won at the first attempt.
class BotWinsAlone : public ::testing::TestWithParam<int> {};

TEST_P(BotWinsAlone, EachRandomLevel) {
  for (int i = GetParam(); i < std::min(GetParam() + 4, kRandomLevels); ++i) {
    const std::string played = kRandom[i];
    SCOPED_TRACE(played);
    GameSession run("--autoplay --level " + played.substr(std::string("levels/").size()));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    std::vector<nlohmann::json> outcomes = Events(run.trace, "outcome");
    std::vector<nlohmann::json> loads = Events(run.trace, "level_loaded");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0]["outcome"], "Win") << outcomes[0];
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0]["template"], played);
    EXPECT_EQ(loads[0]["mode"], played.starts_with("levels/solo") ? "solo" : "squad");
    for (const nlohmann::json& line : Events(run.trace, "log")) {
      EXPECT_NE(line["level"], "error") << line;
      EXPECT_NE(line["level"], "warning") << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WholeGame, BotWinsAlone, ::testing::Values(0, 4, 8));

// The lists above are the shipped ones, so the parts together play every level.
TEST(WholeGame, ThePartsCoverTheShippedLevelLists) {
  nlohmann::json scene =
      nlohmann::json::parse(ReadText(std::string(INK_SOURCE_CONTENT_DIR) + "/scene.json"));
  // The entry of the level manager in the scene's tree of nodes.
  std::function<const nlohmann::json*(const nlohmann::json&)> manager =
      [&](const nlohmann::json& node) -> const nlohmann::json* {
    if (node.contains("components")) {
      for (const nlohmann::json& c : node["components"])
        if (c.value("type", "") == "LevelManager") return &c;
    }
    if (node.contains("children")) {
      for (const nlohmann::json& child : node["children"])
        if (const nlohmann::json* found = manager(child)) return found;
    }
    return nullptr;
  };
  const nlohmann::json* m = manager(scene);
  ASSERT_NE(m, nullptr);
  auto names = [](const char* const* begin, const char* const* end) {
    nlohmann::json list = nlohmann::json::array();
    for (const char* const* n = begin; n != end; ++n) list.push_back("asset:" + std::string(*n));
    return list;
  };
  EXPECT_EQ((*m)["levels"], names(std::begin(kOrdered), std::end(kOrdered)));
  EXPECT_EQ((*m)["randLevels"], names(std::begin(kRandom), std::end(kRandom)));
}

TEST(WholeGame, AFingerThatOnlyTapsIsDetectedAtTheFirstWall) {
  TempDir scratch;
  std::string script = scratch / "script.json";
  WriteText(script, R"({"events": [{"t": 0.3, "type": "down", "x": 270, "y": 300},
                                   {"t": 0.4, "type": "up", "x": 270, "y": 300}]})");
  GameSession run("--frames 360 --script '" + script + "'");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  std::vector<nlohmann::json> outcomes = Events(run.trace, "outcome");
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0]["outcome"], "LoseCutScene");
  EXPECT_TRUE(Events(run.trace, "wall_painted").empty());
  std::vector<nlohmann::json> panels = Events(run.trace, "panel");
  ASSERT_FALSE(panels.empty());
  EXPECT_EQ(panels[0]["panel"], "detected");
  EXPECT_NE(run.result.out.find("LoseCutScene"), std::string::npos) << run.result.out;
}

// Level 2 runs from a wall on the left to one on the right over bare ground. The finger aims
// at the first wall and lets go once it is painted.
TEST(WholeGame, PaintingTheWallButNotTheGroundLosesTheSquad) {
  TempDir scratch;
  std::string script = scratch / "script.json";
  std::string moves;
  for (int i = 0; i < 8; ++i) {
    char move[96];
    std::snprintf(move, sizeof move, R"({"t": %.2f, "type": "move", "x": %d, "y": %d}, )",
                  0.35 + 0.05 * i, 260 - 10 * i, 312 + 12 * i);
    moves += move;
  }
  WriteText(script, R"({"events": [{"t": 0.3, "type": "down", "x": 270, "y": 300}, )" + moves +
                        R"({"t": 3.0, "type": "up", "x": 190, "y": 396}]})");
  GameSession run("--frames 480 --script '" + script + "'", 1);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(Events(run.trace, "wall_painted").size(), 1u);
  std::vector<nlohmann::json> outcomes = Events(run.trace, "outcome");
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0]["outcome"], "Lose");
  EXPECT_EQ(outcomes[0]["level"], 1);
}

TEST(WholeGame, ABotThatIgnoresTheEnemiesLosesToThem) {
  GameSession run("--autoplay --bot-ignores-enemies --frames 900", 3);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  std::vector<nlohmann::json> outcomes = Events(run.trace, "outcome");
  ASSERT_FALSE(outcomes.empty());
  EXPECT_EQ(outcomes[0]["outcome"], "Lose");
  EXPECT_EQ(outcomes[0]["level"], 3);
}

TEST(WholeGame, TheBotPlaysOnForTheLevelsAskedForThroughTheRandomOnes) {
  // Stored at the first random level, the run goes on past the shipped list and stops at its
  // third win.
  GameSession run("--autoplay --autoplay-levels 3", kOrderedLevels + kRandomLevels);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  std::vector<nlohmann::json> outcomes = Events(run.trace, "outcome");
  ASSERT_EQ(outcomes.size(), 3u);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i]["outcome"], "Win") << outcomes[i];
    EXPECT_EQ(outcomes[i]["level"], kOrderedLevels + kRandomLevels + int(i));
  }
}

TEST(WholeGame, ARandomFingerReachesTheButtonsAndRepeatsForItsSeed) {
  auto clicks = [](const GameSession& run) {
    std::vector<std::string> buttons;
    for (const nlohmann::json& click : Events(run.trace, "click"))
      buttons.push_back(click["button"]);
    return buttons;
  };
  GameSession first("--random-pointer --seed 3 --frames 1200");
  GameSession again("--random-pointer --seed 3 --frames 1200");
  ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
  EXPECT_FALSE(clicks(first).empty()) << "the finger taps the buttons it sees";
  EXPECT_EQ(clicks(first), clicks(again));
  EXPECT_EQ(first.trace.size(), again.trace.size());
}

}  // namespace
}  // namespace ink
