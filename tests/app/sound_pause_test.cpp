// Sound and the pause panel end to end, through the real binary headless: what the trace
// hears during a short level and that the sound preference silences it without changing the
// game; that a pause holds the squad and its countdown and resumes where it stood; and that
// the panel's toggles are still set on the next start.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/json_lines.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using nlohmann::json;
using test::GameRun;
using test::ReadJsonLines;
using test::RunGame;
using test::TempDir;
using test::WriteText;

// At 540x960: the pause button, the panel's RESUME, SOUND and STATISTICS buttons (window
// pixels, origin bottom left), and a tap on the level that starts it without firing long.
constexpr const char* kStart =
    R"({"t": 0.5, "type": "down", "x": 270, "y": 300}, {"t": 0.55, "type": "up", "x": 270, "y": 300})";
std::string Tap(double t, int x, int y) {
  return R"({"t": )" + std::to_string(t) + R"(, "type": "down", "x": )" + std::to_string(x) +
         R"(, "y": )" + std::to_string(y) + R"(}, {"t": )" + std::to_string(t + 0.05) +
         R"(, "type": "up", "x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + "}";
}
std::string Script(const std::vector<std::string>& events) {
  std::string out = R"({"events": [)";
  for (size_t i = 0; i < events.size(); ++i) out += (i ? ", " : "") + events[i];
  return out + "]}";
}
constexpr int kPause[] = {500, 793};
constexpr int kResume[] = {270, 690};
constexpr int kSound[] = {270, 480};
constexpr int kStatistics[] = {270, 195};

std::vector<json> EventsNamed(const std::vector<json>& trace, const std::string& event) {
  std::vector<json> out;
  for (const json& line : trace)
    if (line["event"] == event) out.push_back(line);
  return out;
}

// The trace as game time and what happened, without the frame numbers and the lines a pause
// itself adds (its panel, its clicks and their sounds).
std::vector<std::string> GameTimeline(const std::vector<json>& trace) {
  std::vector<std::string> out;
  for (json line : trace) {
    const std::string event = line["event"];
    if (event == "click" || (event == "panel" && line["panel"] == "pause") ||
        (event == "sound" && line["name"] == "click") || event == "log") {
      continue;
    }
    line.erase("frame");
    out.push_back(line.dump());
  }
  return out;
}

TEST(SoundRun, AShortLevelIsHeardAndTheSoundPreferenceSilencesItAlone) {
  TempDir loud, quiet;
  WriteText(quiet / "prefs.json", R"({"sound": 0})");
  for (const TempDir* dir : {&loud, &quiet}) {
    GameRun run = RunGame(*dir, "--headless --autoplay --seed 1 --frames 900 --trace '" +
                                    (*dir / "trace.jsonl") + "' --data-dir '" + dir->Path() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  std::vector<json> heard = ReadJsonLines(loud / "trace.jsonl");
  std::vector<json> silent = ReadJsonLines(quiet / "trace.jsonl");
  std::vector<json> sounds = EventsNamed(heard, "sound");
  const json started = EventsNamed(heard, "level_started").at(0);
  const json won = EventsNamed(heard, "outcome").at(0);
  ASSERT_EQ(won["outcome"], "Win");
  int shots = 0, splats = 0, wins = 0;
  for (const json& s : sounds) {
    EXPECT_GE(s["frame"], started["frame"]) << s;
    shots += s["name"] == "shot";
    splats += s["name"] == "splat";
    if (s["name"] == "win") {
      ++wins;
      EXPECT_EQ(s["frame"], won["frame"]);
    }
  }
  EXPECT_GT(shots, 10);
  EXPECT_GT(splats, 5);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(EventsNamed(silent, "sound").size(), 0u);
  // The game itself ran the same: every other line but the seed's folder is alike.
  std::vector<std::string> a = GameTimeline(heard), b = GameTimeline(silent);
  std::erase_if(a, [](const std::string& l) { return l.find("\"sound\"") != std::string::npos; });
  EXPECT_EQ(a, b);
}

TEST(PauseRun, ThePanelHoldsTheSquadAndCountdownAndTheGameResumesWhereItStood) {
  TempDir plain, paused;
  WriteText(plain / "script.json", Script({kStart}));
  WriteText(paused / "script.json",
            Script({kStart, Tap(2.5, kPause[0], kPause[1]), Tap(4.0, kResume[0], kResume[1])}));
  for (const TempDir* dir : {&plain, &paused}) {
    GameRun run = RunGame(*dir, "--headless --frames 600 --script '" + (*dir / "script.json") +
                                    "' --trace '" + (*dir / "trace.jsonl") + "' --data-dir '" +
                                    dir->Path() + "' --dump-scene 160:'" + (*dir / "a.json") +
                                    "' --dump-scene 220:'" + (*dir / "b.json") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  // Two dumps a second apart inside the pause are the same game, mid-countdown.
  const std::string during = test::ReadText(paused / "a.json");
  EXPECT_EQ(during, test::ReadText(paused / "b.json"));
  json squad;
  std::function<void(const json&)> find = [&](const json& node) {
    for (const json& c : node.value("components", json::array()))
      if (c["type"] == "PlayerSquad") squad = c["fields"];
    for (const json& child : node.value("children", json::array())) find(child);
  };
  const json dump = json::parse(during);
  for (const json& root : dump["roots"]) find(root);
  ASSERT_FALSE(squad.is_null());
  EXPECT_GT(squad["curDetectTime"].get<double>(), 0.0);
  EXPECT_LT(squad["curDetectTime"].get<double>(), squad["detectTime"].get<double>());
  // Everything the game did keeps its game time: the press paused it before it fired, and the
  // countdown ran out as late as the pause was long.
  std::vector<json> held = ReadJsonLines(paused / "trace.jsonl");
  EXPECT_EQ(GameTimeline(held), GameTimeline(ReadJsonLines(plain / "trace.jsonl")));
  EXPECT_EQ(EventsNamed(held, "panel").at(0)["panel"], "pause");
}

TEST(PauseRun, TheToggledSettingsHoldOnTheNextStart) {
  TempDir dir;
  WriteText(dir / "script.json",
            Script({kStart, Tap(1.0, kPause[0], kPause[1]), Tap(1.5, kSound[0], kSound[1]),
                    Tap(2.0, kStatistics[0], kStatistics[1]), Tap(2.5, kResume[0], kResume[1])}));
  GameRun first = RunGame(dir, "--headless --frames 200 --script '" + (dir / "script.json") +
                                   "' --data-dir '" + dir.Path() + "'");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  json prefs = json::parse(test::ReadText(dir / "prefs.json"));
  EXPECT_EQ(prefs["sound"], 0);
  EXPECT_EQ(prefs["analytics"], 0);
  const std::string analytics = test::ReadText(dir / "analytics.jsonl");

  GameRun second = RunGame(dir, "--headless --autoplay --frames 900 --trace '" +
                                    (dir / "trace.jsonl") + "' --data-dir '" + dir.Path() + "'");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  std::vector<json> trace = ReadJsonLines(dir / "trace.jsonl");
  EXPECT_EQ(EventsNamed(trace, "sound").size(), 0u);
  EXPECT_EQ(EventsNamed(trace, "analytics").size(), 0u);
  EXPECT_FALSE(EventsNamed(trace, "outcome").empty());
  EXPECT_EQ(test::ReadText(dir / "analytics.jsonl"), analytics);
}

}  // namespace
}  // namespace ink
