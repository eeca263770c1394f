// Pointer scripts: what a good file reads as, and the message each kind of bad file gets.
#include "platform/input/pointer_script.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace ink {
namespace {

// Feeds JSON text to ParsePointerScript and checks either the events that come back or a piece of
// the error message. Good input is checked for order, time and position. Bad input comes from a
// table whose rows each run as a separate parameterised test, searching the error for that row's
// text. Two more tests build long lists in a loop to reach the cap on reported errors and the cap
// on events. The last goes through LoadPointerScript instead, with a file on disk that is
// rewritten between loads.
TEST(PointerScript, ReadsEventsInOrder) {
  auto script = ParsePointerScript(R"({"events": [
      {"t": 0.5, "type": "down", "x": 270, "y": 480},
      {"t": 0.6, "type": "move", "x": 300.5, "y": 500},
      {"t": 1.0, "type": "up", "x": 300, "y": 500}]})",
                                   "run.json");
  ASSERT_TRUE(script.Ok()) << script.Error();
  ASSERT_EQ(script.Value().events.size(), 3u);
  // Exact equality with the double 0.6 holds only while times are kept in double precision: 0.6f
  // widens to a different value.
  EXPECT_EQ(script.Value().events[1].t, 0.6);
  EXPECT_EQ(script.Value().events[1].event, (PointerEvent{PointerPhase::Move, {300.5f, 500}}));
  EXPECT_EQ(script.Value().events[2].event.phase, PointerPhase::Up);
  // A list with no events is a valid script, unlike an object with no list at all, which the
  // NoEventList case refuses.
  EXPECT_TRUE(ParsePointerScript(R"({"events": []})", "empty.json").Ok());
}

struct BadScript {
  const char* name;
  const char* text;
  const char* message;  // a part of the error
};

// Messages are matched as substrings, so rows that start at "events[" leave the file prefix
// unchecked. UpAfterUp puts all its events at t 0 and expects a complaint about the second "up",
// not about time: equal times are allowed, only going back is an error.
const BadScript kBadScripts[] = {
    {"NotJson", "{\"events\": [", "bad.json:1:"},
    {"NoEventList", R"({"taps": []})", "bad.json: expected an object with an \"events\" list"},
    {"UnknownTopKey", R"({"events": [], "speed": 2})", "bad.json: unknown key \"speed\""},
    {"EventNotObject", R"({"events": [3]})",
     "bad.json: events[0]: expected an event object, got 3"},
    {"MissingTime", R"({"events": [{"type": "down", "x": 1, "y": 1}]})",
     "bad.json: events[0]: missing \"t\""},
    {"TimeNotNumber", R"({"events": [{"t": "soon", "type": "down", "x": 1, "y": 1}]})",
     "events[0]: \"t\" must be a finite number, got \"soon\""},
    {"NegativeTime", R"({"events": [{"t": -1, "type": "down", "x": 1, "y": 1}]})",
     "events[0]: \"t\" is -1, before the start of the run"},
    {"TimeGoesBack",
     R"({"events": [{"t": 0.5, "type": "down", "x": 1, "y": 1}, {"t": 0.4, "type": "up", "x": 1, "y": 1}]})",
     "events[1]: \"t\" is 0.4, earlier than the event before it (0.5)"},
    {"UnknownType", R"({"events": [{"t": 0, "type": "tap", "x": 1, "y": 1}]})",
     "events[0]: expected a \"type\" of \"down\", \"move\" or \"up\", got \"tap\""},
    {"HugeCoordinate", R"({"events": [{"t": 0, "type": "down", "x": 1e300, "y": 1}]})",
     "events[0]: \"x\" is out of range"},
    {"MissingY", R"({"events": [{"t": 0, "type": "down", "x": 1}]})", "events[0]: missing \"y\""},
    {"UnknownEventKey", R"({"events": [{"t": 0, "type": "down", "x": 1, "y": 1, "z": 0}]})",
     "events[0]: unknown key \"z\""},
    {"MoveWithoutDown", R"({"events": [{"t": 0, "type": "move", "x": 1, "y": 1}]})",
     "events[0]: a \"move\" while the pointer is up"},
    {"UpAfterUp",
     R"({"events": [{"t": 0, "type": "down", "x": 1, "y": 1}, {"t": 0, "type": "up", "x": 1, "y": 1},
                    {"t": 0, "type": "up", "x": 1, "y": 1}]})",
     "events[2]: a \"up\" while the pointer is up"},
    {"DownTwice",
     R"({"events": [{"t": 0, "type": "down", "x": 1, "y": 1}, {"t": 1, "type": "down", "x": 1, "y": 1}]})",
     "events[1]: a second \"down\" before the pointer came \"up\""},
    {"DuplicateKey", R"({"events": [{"t": 0, "t": 1, "type": "down", "x": 1, "y": 1}]})",
     "bad.json: duplicate key \"t\""},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadScript. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadScript& c, std::ostream* os) {
  *os << c.name;
}

class PointerScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(PointerScriptErrors, AreRefusedWithTheFileAndEventNamed) {
  auto script = ParsePointerScript(GetParam().text, "bad.json");
  ASSERT_FALSE(script.Ok());
  EXPECT_NE(script.Error().find(GetParam().message), std::string::npos) << script.Error();
}

// The row's name becomes the test's suffix, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PointerScriptErrors, ::testing::ValuesIn(kBadScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused "move" leaves the pointer up, so all 15 events fail alike. Ten are listed, events[0]
// to events[9], and the other 15 - 10 = 5 are only counted.
TEST(PointerScript, EveryBadEventIsReportedUpToALimit) {
  std::string text = R"({"events": [)";
  for (int i = 0; i < 15; ++i) {
    if (i) text += ',';
    text += R"({"t": 0, "type": "move", "x": 1, "y": 1})";
  }
  text += "]}";
  auto script = ParsePointerScript(text, "many.json");
  ASSERT_FALSE(script.Ok());
  EXPECT_NE(script.Error().find("events[9]"), std::string::npos);
  EXPECT_EQ(script.Error().find("events[10]"), std::string::npos);
  EXPECT_NE(script.Error().find("... and 5 more errors"), std::string::npos);
}

TEST(PointerScript, TooManyEventsAreRefusedBeforeAnyIsRead) {
  std::string text = R"({"events": [)";
  // The <= gives one entry more than the limit. The entries are plain zeros, which are not event
  // objects, so the expected complaint about the count has to come from a check on the list's
  // length.
  for (size_t i = 0; i <= PointerScript::kMaxEvents; ++i) text += i ? ",0" : "0";
  text += "]}";
  auto script = ParsePointerScript(text, "long.json");
  ASSERT_FALSE(script.Ok());
  // The number is spelled out here, so a change to kMaxEvents needs this text changed too.
  EXPECT_NE(script.Error().find("more than the 100000 a script may hold"), std::string::npos)
      << script.Error();
}

TEST(PointerScript, LoadsFromAFileAndNamesAFileItCannotRead) {
  test::TempDir dir;
  std::string path = dir.Path() + "/run.json";
  test::WriteText(path, R"({"events": [{"t": 0, "type": "down", "x": 1, "y": 2}]})");
  auto script = LoadPointerScript(path);
  ASSERT_TRUE(script.Ok()) << script.Error();
  EXPECT_EQ(script.Value().events.size(), 1u);

  // The same path now holds an "up" with no "down" before it, so the second load must read the
  // file afresh to see the error.
  test::WriteText(path, R"({"events": [{"t": 0, "type": "up", "x": 1, "y": 2}]})");
  auto bad = LoadPointerScript(path);
  EXPECT_NE(bad.Error().find(path + ": events[0]"), std::string::npos) << bad.Error();

  auto missing = LoadPointerScript(dir.Path() + "/none.json");
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.Error().find("none.json: cannot open"), std::string::npos) << missing.Error();
}

}  // namespace
}  // namespace ink
