// Analytics on a real file system: one parseable JSON line per progression event, failures
// that only warn, and listeners that hear every event wherever it went.
#include "platform/services/analytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/services/log.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// A last line without a newline is returned too, so torn text left in the file would show up in
// the count.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Wall-clock seconds since the epoch, the same scale as the "time" field the events are checked
// against.
double Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Upper-case digits fail: a session id is exactly 16 lower-case hex digits.
bool IsHex16(const std::string& id) {
  return id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(AnalyticsTest, EventsAreAppendedAsJsonLines) {
  TempDir tmp;
  // Two levels that do not exist yet, so the log can only appear if the missing folders are
  // created on the way.
  std::string dir = tmp / "fresh/data";
  Log log(false);
  LogCapture capture(log);
  double before = Now();
  const struct {
    ProgressionStatus status;
    std::string progression;
    const char* name;
  } events[] = {
      {ProgressionStatus::Start, "0", "start"},
      {ProgressionStatus::Complete, "0", "complete"},
      {ProgressionStatus::Start, "1", "start"},
      {ProgressionStatus::Fail, "1", "fail"},
  };
  const size_t count = std::size(events);
  Analytics first(dir, log);
  first.Initialize();
  // The repeat must change nothing: with the second object's own call, the log below holds two
  // initialisation lines, not three.
  first.Initialize();
  for (const auto& e : events) first.ProgressionEvent(e.status, e.progression);
  Analytics second(dir, log);  // a later run appends to the same log
  second.Initialize();
  second.ProgressionEvent(ProgressionStatus::Start, "2");
  double after = Now();

  EXPECT_EQ(capture.Lines().size(), 2u) << "only the two initialisations are logged";
  EXPECT_EQ(capture.Count(LogLevel::Info, "analytics initialised"), 2);
  EXPECT_EQ(capture.Lines().at(0).tag, "analytics");
  EXPECT_TRUE(IsHex16(first.SessionId())) << first.SessionId();
  EXPECT_TRUE(IsHex16(second.SessionId())) << second.SessionId();
  EXPECT_NE(first.SessionId(), second.SessionId());

  std::vector<std::string> lines = Lines(first.FilePath());
  // Four events from the first object and one from the second; the line at index count is the
  // later run's.
  ASSERT_EQ(lines.size(), count + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // With exceptions off, a bad line gives a value that is not an object, and the assertion
    // reports it. The ordered type keeps the keys as they stand in the file; plain json would sort
    // them and hide a change of order.
    auto line = nlohmann::ordered_json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(line.is_object());
    std::vector<std::string> keys;
    for (const auto& item : line.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "session", "status", "progression"}));
    ASSERT_TRUE(line["time"].is_number());
    // A second of slack on each side allows for rounding of the written time and small clock
    // adjustments.
    EXPECT_GE(line["time"].get<double>(), before - 1);
    EXPECT_LE(line["time"].get<double>(), after + 1);
    bool later = i == count;
    EXPECT_EQ(line["session"], later ? second.SessionId() : first.SessionId());
    EXPECT_EQ(line["status"], later ? "start" : events[i].name);
    EXPECT_EQ(line["progression"], later ? "2" : events[i].progression);
  }
}

TEST(AnalyticsTest, ProgressionNamesAreEscaped) {
  TempDir tmp;
  Log log(false);
  Analytics analytics(tmp.Path(), log);
  analytics.Initialize();
  // A raw newline would split one record in two and break the line count. The last name is itself
  // JSON and must come back as a string, leaving the real status at "start".
  const std::vector<std::string> names = {
      "quote\"", "back\\slash", "new\nline", "tab\t", "ünï ✓", "", "{\"status\": \"fail\"}"};
  for (const std::string& name : names) analytics.ProgressionEvent(ProgressionStatus::Start, name);
  std::vector<std::string> lines = Lines(analytics.FilePath());
  ASSERT_EQ(lines.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    auto line = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(line.is_object()) << lines[i];
    EXPECT_EQ(line["progression"], names[i]);
    EXPECT_EQ(line["status"], "start");
  }
}

// The file is a queue that a real analytics service would read: it holds whole records only.
TEST(AnalyticsTest, ATornLastLineIsDroppedBeforeTheNextEvent) {
  const struct {
    const char* name;
    std::string before;
    size_t kept;  // whole records before the new one
  } cases[] = {
      {"a torn line alone", "{\"time\": 1, \"sess", 0},
      {"a torn line after whole ones",
       "{\"time\": 1, \"status\": \"start\"}\n{\"time\": 2, \"status\": \"fail\"}\n{\"ti", 2},
      {"a long torn line", "{\"time\": 1}\n" + std::string(10000, 'x'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    WriteText(tmp / "analytics.jsonl", c.before);  // a crash mid-append
    Log log(false);
    Analytics analytics(tmp.Path(), log);
    analytics.Initialize();
    analytics.ProgressionEvent(ProgressionStatus::Complete, "4");
    std::vector<std::string> lines = Lines(analytics.FilePath());
    // For the second case this is 2 + 1 = 3 lines. Had the torn text stayed, the new event would
    // be glued to it and the last line would not parse.
    ASSERT_EQ(lines.size(), c.kept + 1);
    for (const std::string& text : lines) {
      EXPECT_TRUE(nlohmann::json::parse(text, nullptr, false).is_object()) << text;
    }
    EXPECT_EQ(nlohmann::json::parse(lines.back())["progression"], "4");
    // The closing newline is what marks a record as whole, and it lets the next append start on a
    // line of its own.
    EXPECT_EQ(ReadText(analytics.FilePath()).back(), '\n');
  }
}

TEST(AnalyticsTest, ListenersHearEveryEventEvenWhenNothingIsWritten) {
  TempDir tmp;
  WriteText(tmp / "file", "");
  // These two folders put a directory at the log's own path, so the data dir is fine but the file
  // cannot be opened for writing. A failed mkdir ends the test, as the case would otherwise check
  // something else.
  ASSERT_EQ(mkdir((tmp / "dir").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((tmp / "dir/analytics.jsonl").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::string dir;
    // The total over Initialize and both events together, not the number for each call.
    int warnings;
  } cases[] = {
      {"no data dir", "", 0},
      {"a file where the data dir should be", tmp / "file", 2},
      {"a file where a parent should be", tmp / "file/data", 2},
      {"a folder where the log should be", tmp / "dir", 2},
      {"a writable data dir", tmp / "ok", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log(false);
    LogCapture capture(log);
    Analytics analytics(c.dir, log);
    analytics.Initialize();
    // The listener holds this by reference, so both events have to be sent while it is in scope.
    std::vector<std::pair<ProgressionStatus, std::string>> heard;
    analytics.AddListener([&](ProgressionStatus status, const std::string& progression) {
      heard.emplace_back(status, progression);
    });
    analytics.ProgressionEvent(ProgressionStatus::Start, "7");
    analytics.ProgressionEvent(ProgressionStatus::Fail, "7");
    EXPECT_EQ(heard, (std::vector<std::pair<ProgressionStatus, std::string>>{
                         {ProgressionStatus::Start, "7"}, {ProgressionStatus::Fail, "7"}}));
    EXPECT_EQ(capture.Count(LogLevel::Warning, ""), c.warnings);
    if (c.warnings > 0) {
      // The warning has to name the full path of the log, so that whoever reads it can tell which
      // location failed.
      const LogLine& line = capture.Lines().back();
      EXPECT_EQ(line.tag, "analytics");
      EXPECT_NE(line.text.find(analytics.FilePath()), std::string::npos) << line.text;
    }
    EXPECT_EQ(capture.Count(LogLevel::Error, ""), 0);
  }
  // The temp dir is shared by the cases, so the file written by the last one is still there. It
  // proves that the events reach the disk as well as the listener when nothing is in the way.
  EXPECT_EQ(Lines(tmp / "ok/analytics.jsonl").size(), 2u);
}

// An early event is kept rather than lost; it is a wiring slip, so it is said once.
TEST(AnalyticsTest, EventBeforeInitializeIsRecordedWithOneWarning) {
  TempDir tmp;
  Log log(false);
  LogCapture capture(log);
  Analytics analytics(tmp.Path(), log);
  analytics.ProgressionEvent(ProgressionStatus::Start, "0");
  analytics.ProgressionEvent(ProgressionStatus::Fail, "0");
  EXPECT_FALSE(analytics.IsInitialized());
  EXPECT_EQ(capture.Count(LogLevel::Warning, "before Initialize"), 1);
  // Read before Initialize on purpose: the early events already carry this id, and the comparison
  // further down shows that Initialize does not replace it.
  std::string early = analytics.SessionId();
  EXPECT_TRUE(IsHex16(early)) << early;

  analytics.Initialize();
  EXPECT_TRUE(analytics.IsInitialized());
  EXPECT_EQ(analytics.SessionId(), early) << "the session goes on under the same id";
  analytics.ProgressionEvent(ProgressionStatus::Start, "0");
  // Still the one early warning in total: neither Initialize nor the event after it adds another.
  EXPECT_EQ(capture.Count(LogLevel::Warning, ""), 1);

  std::vector<std::string> lines = Lines(analytics.FilePath());
  // Two early events and one later, all in the file under one session, so a reader sees a single
  // run.
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& text : lines)
    EXPECT_EQ(nlohmann::json::parse(text, nullptr, false)["session"], early) << text;
}

}  // namespace
}  // namespace ink
