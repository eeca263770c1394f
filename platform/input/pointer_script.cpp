// Reading and checking pointer scripts, and playing them back.
#include "platform/input/pointer_script.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "platform/content/content_json.h"
#include "platform/content/file_access.h"

namespace ink {

using nlohmann::json;

namespace {

// Frame times summed in floating point land a hair short of a round time; an event at 0.5 s
// is due on the frame whose clock reads 0.49999999.
constexpr double kTimeSlack = 1e-6;
// Errors past this many are counted but not stored, which keeps the report of a badly broken
// script short.
constexpr size_t kMaxMessages = 10;

// Gathers errors instead of stopping at the first, so one run can report several mistakes in a
// script.
class ScriptChecker {
 public:
  explicit ScriptChecker(const std::string& file) : file_(file) {}

  void Error(const std::string& where, const std::string& what) {
    // Counting comes before the limit test so that Fail knows the full total: with 12 errors, ten
    // are kept and the text ends in "... and 2 more errors".
    if (++count_ > kMaxMessages) return;
    if (!text_.empty()) text_ += '\n';
    text_ += file_ + ": " + where + (where.empty() ? "" : ": ") + what;
  }
  bool Failed() const { return count_ > 0; }
  Failure Fail() const {
    std::string text = text_;
    if (count_ > kMaxMessages) {
      text += "\n... and " + std::to_string(count_ - kMaxMessages) + " more errors";
    }
    return Failure{text};
  }

  // A finite number under `key` of an event object, or an error.
  bool ReadNumber(const json& event, const std::string& where, const char* key, double& out) {
    auto it = event.find(key);
    if (it == event.end()) {
      Error(where, std::string("missing \"") + key + "\"");
      return false;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
      Error(where,
            std::string("\"") + key + "\" must be a finite number, got " + DescribeJson(*it));
      return false;
    }
    out = it->get<double>();
    // Coordinates end up as floats, and a finite double can still be too large for one: 1e39
    // passes the test above but exceeds the float maximum of about 3.4e38. `t` goes through the
    // same limit although it stays a double.
    if (std::fabs(out) > std::numeric_limits<float>::max()) {
      Error(where, std::string("\"") + key + "\" is out of range: " + DescribeJson(*it));
      return false;
    }
    return true;
  }

 private:
  // A reference, so the string must outlive the checker; in ParsePointerScript it is the caller's
  // own argument.
  const std::string& file_;
  std::string text_;
  size_t count_ = 0;
};

// Leaves `out` as it was when the type is missing, not a string or not one of the three names.
bool ReadPhase(const json& event, const std::string& where, ScriptChecker& check,
               PointerPhase& out) {
  auto it = event.find("type");
  if (it != event.end() && it->is_string()) {
    const std::string& name = it->get_ref<const std::string&>();
    if (name == "down") out = PointerPhase::Down;
    if (name == "move") out = PointerPhase::Move;
    if (name == "up") out = PointerPhase::Up;
    if (name == "down" || name == "move" || name == "up") return true;
  }
  check.Error(where, "expected a \"type\" of \"down\", \"move\" or \"up\", got " +
                         (it == event.end() ? std::string("nothing") : DescribeJson(*it)));
  return false;
}

void CheckKeys(const json& event, const std::string& where, ScriptChecker& check) {
  for (auto& [key, _] : event.items()) {
    if (key != "t" && key != "type" && key != "x" && key != "y") {
      check.Error(where, "unknown key \"" + key + "\" (an event has t, type, x and y)");
    }
  }
}

}  // namespace

Result<PointerScript> ParsePointerScript(std::string_view text, const std::string& file) {
  Result<json> parsed = ParseContentJson(text, file, 16);
  if (!parsed) return Failure{parsed.Error()};
  const json& root = parsed.Value();
  ScriptChecker check(file);
  auto events = root.is_object() ? root.find("events") : root.end();
  // The object test comes first, and the iterator is dereferenced only once it is known not to be
  // the end.
  if (!root.is_object() || events == root.end() || !events->is_array()) {
    check.Error("", "expected an object with an \"events\" list");
    return check.Fail();
  }
  for (auto& [key, _] : root.items()) {
    if (key != "events") check.Error("", "unknown key \"" + key + "\"");
  }
  // Checked before the loop, so an oversized list costs neither the reserve nor a pass over its
  // events.
  if (events->size() > PointerScript::kMaxEvents) {
    check.Error("", "has " + std::to_string(events->size()) + " events, more than the " +
                        std::to_string(PointerScript::kMaxEvents) + " a script may hold");
    return check.Fail();
  }

  PointerScript script;
  script.events.reserve(events->size());
  double lastT = 0.0;
  bool down = false;
  for (size_t i = 0; i < events->size(); ++i) {
    const json& e = (*events)[i];
    std::string where = "events[" + std::to_string(i) + "]";
    if (!e.is_object()) {
      check.Error(where, "expected an event object, got " + DescribeJson(e));
      continue;
    }
    CheckKeys(e, where, check);
    TimedPointerEvent timed;
    double x = 0.0, y = 0.0;
    bool ok = check.ReadNumber(e, where, "t", timed.t);
    // The call stands left of `&& ok` so that it runs even after an earlier field failed; an event
    // with a bad `t` and a bad `x` reports both.
    ok = ReadPhase(e, where, check, timed.event.phase) && ok;
    ok = check.ReadNumber(e, where, "x", x) && ok;
    ok = check.ReadNumber(e, where, "y", y) && ok;
    // A skipped event changes neither lastT nor down, so later events are judged against the last
    // one whose fields could all be read.
    if (!ok) continue;
    if (timed.t < 0.0) {
      check.Error(where, "\"t\" is " + NumberForMessage(timed.t) + ", before the start of the run");
    } else if (timed.t < lastT) {
      check.Error(where, "\"t\" is " + NumberForMessage(timed.t) +
                             ", earlier than the event before it (" + NumberForMessage(lastT) +
                             ")");
    }
    // The maximum keeps one early time from lowering the bar: with times 0.5, 0.4, 0.45, both 0.4
    // and 0.45 are reported against 0.5.
    lastT = std::max(lastT, timed.t);
    PointerPhase phase = timed.event.phase;
    if (phase == PointerPhase::Down && down) {
      check.Error(where, "a second \"down\" before the pointer came \"up\"");
    } else if (phase != PointerPhase::Down && !down) {
      check.Error(where, std::string("a \"") + (phase == PointerPhase::Up ? "up" : "move") +
                             "\" while the pointer is up (no \"down\" before it)");
    }
    // A move leaves the state alone. A faulty down or up still sets it, so checking carries on
    // from the phase just read.
    if (phase != PointerPhase::Move) down = phase == PointerPhase::Down;
    timed.event.position = {float(x), float(y)};
    script.events.push_back(timed);
  }
  // Events that failed the time or order checks were appended as well, but the script is returned
  // only if no error was counted.
  if (check.Failed()) return check.Fail();
  return script;
}

Result<PointerScript> LoadPointerScript(const std::string& path) {
  Result<std::string> text = ReadContentFile(path, PointerScript::kMaxFileBytes);
  if (!text) return Failure{"cannot read the pointer script: " + text.Error()};
  return ParsePointerScript(text.Value(), path);
}

void ScriptPointerSource::Poll(double now, std::vector<PointerEvent>& out) {
  while (next_ < script_.events.size() && script_.events[next_].t <= now + kTimeSlack) {
    out.push_back(script_.events[next_++].event);
  }
}

}  // namespace ink
