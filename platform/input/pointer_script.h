// Timed pointer events for headless runs (`--script FILE`): a player's finger written down.
//
//   {"events": [{"t": 0.5, "type": "down", "x": 270, "y": 480},
//               {"t": 0.6, "type": "move", "x": 300, "y": 500},
//               {"t": 1.0, "type": "up", "x": 300, "y": 500}]}
//
// `t` is seconds of the run's real clock since the start, which runs on through slow motion
// and through a pause, so neither holds the finger back; x and y are window pixels, origin bottom
// left. A file is checked whole before it is used: times finite, not negative and never going back,
// types down, move or up, finite coordinates, no move or up while the pointer is up, no second
// down while it is down.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/pointer_event.h"
#include "platform/services/result.h"

namespace ink {

struct TimedPointerEvent {
  double t = 0.0;
  PointerEvent event;
};

struct PointerScript {
  static constexpr size_t kMaxEvents = 100'000;
  static constexpr size_t kMaxFileBytes = size_t{8} << 20;

  std::vector<TimedPointerEvent> events;
};

// Reads and checks a script file. Errors name the file and the event index:
//   "run.json: events[2]: "t" is 0.4, earlier than the event before it (0.5)".
Result<PointerScript> LoadPointerScript(const std::string& path);
// The same checks on text already in hand; `file` is what messages call it.
Result<PointerScript> ParsePointerScript(std::string_view text, const std::string& file);

// Releases each event of a script once the run's clock reaches its time.
class ScriptPointerSource final : public PointerSource {
 public:
  explicit ScriptPointerSource(PointerScript script) : script_(std::move(script)) {}

  void Poll(double now, std::vector<PointerEvent>& out) override;
  bool Finished() const { return next_ >= script_.events.size(); }

 private:
  PointerScript script_;
  size_t next_ = 0;
};

}  // namespace ink
