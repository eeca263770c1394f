// The trace file: one JSON object per line for log lines, analytics events, preference
// writes and game events, each stamped with the frame and game time.
#include "app/trace.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/scene.h"
#include "platform/services/analytics.h"
#include "platform/services/events.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

TEST(Trace, EveryServiceEventBecomesOneStampedLine) {
  test::TempDir dir;
  // Declared before the scene, so the scene is destroyed first and the trace it reports to
  // outlives it.
  Trace trace;
  SceneOptions options;
  options.dataDir = dir.Path();
  options.logToStderr = false;
  Scene scene(options);
  // Opened before the ticks and calls below, whose lines it has to catch.
  Result<void> opened = trace.Open(dir / "trace.jsonl", scene);
  ASSERT_TRUE(opened) << opened.Error();

  // Three steps of 1/60 s make frame 3 and 3/60 = 0.05 s, the stamps checked below.
  for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);
  scene.log().Warning("game", "NEXT WP \"quoted\"");
  scene.analytics().ProgressionEvent(ProgressionStatus::Complete, "4");
  scene.prefs().SetInt("lvl", 5);
  scene.events().Emit("level_loaded",
                      {{"level", 0}, {"template", "levels/level01"}, {"won", true}});
  trace.Write("level_started");

  std::vector<nlohmann::json> lines;
  // The trace is still open here, so each line must have reached the file by the time its call
  // returned.
  std::istringstream in(test::ReadText(dir / "trace.jsonl"));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));

  // Returns a copy of the first line with that event; a missing one is reported by name and gives
  // a null value.
  auto find = [&](const char* event) {
    for (auto& line : lines)
      if (line["event"] == event) return line;
    ADD_FAILURE() << "no " << event << " line";
    return nlohmann::json{};
  };
  auto log = find("log");
  EXPECT_EQ(log["level"], "warning");
  EXPECT_EQ(log["text"], "NEXT WP \"quoted\"");
  EXPECT_EQ(log["frame"], 3);
  // The tolerance is a few units in the last place of a double. A raw float time would fail, as
  // 0.05f widens to about 0.0500000007.
  EXPECT_DOUBLE_EQ(log["t"].get<double>(), 0.05);
  auto analytics = find("analytics");
  EXPECT_EQ(analytics["status"], "complete");
  EXPECT_EQ(analytics["progression"], "4");
  auto pref = find("pref");
  EXPECT_EQ(pref["key"], "lvl");
  EXPECT_EQ(pref["value"], 5);
  auto loaded = find("level_loaded");
  EXPECT_EQ(loaded["level"], 0);
  EXPECT_EQ(loaded["template"], "levels/level01");
  EXPECT_EQ(loaded["won"], true);
  EXPECT_EQ(find("level_started").size(), 3u);  // frame, t, event
}

}  // namespace
}  // namespace ink
