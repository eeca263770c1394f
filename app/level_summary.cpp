/*
 * Turns the scene's game events into a list of attempts and prints them as text. A load or restart
 * event appends an attempt, the first outcome event after it closes that attempt, and printing
 * only reads the list.
 */
#include "app/level_summary.h"

#include <span>
#include <variant>

#include "platform/scene/scene.h"
#include "platform/services/events.h"

namespace ink {
namespace {

// Null means either that the key is missing or that its value is held as another type; only the
// first field with the key is looked at.
template <class T>
const T* FieldOf(std::span<const EventField> fields, std::string_view key) {
  for (const EventField& f : fields) {
    if (f.key == key) return std::get_if<T>(&f.value);
  }
  return nullptr;
}

}  // namespace

void LevelSummary::Listen(Scene& scene) {
  // The listener holds `this` and a reference to the scene, so the summary has to stay at its
  // address for as long as the scene can send events.
  scene.events().AddListener(
      [this, &scene](std::string_view name, std::span<const EventField> fields) {
        double now = scene.time().TimeSinceStart();
        if (name == "level_loaded" || name == "level_restarted") {
          Attempt attempt;
          if (const int64_t* level = FieldOf<int64_t>(fields, "level")) attempt.level = *level;
          if (const std::string* t = FieldOf<std::string>(fields, "template")) {
            attempt.templateName = *t;
          } else if (!attempts_.empty()) {
            attempt.templateName = attempts_.back().templateName;  // a restart plays it again
          }
          attempt.loadedAt = now;
          attempts_.push_back(std::move(attempt));
        } else if (name == "outcome" && !attempts_.empty() && !attempts_.back().outcome) {
          if (const std::string* o = FieldOf<std::string>(fields, "outcome")) {
            attempts_.back().outcome = *o;
            attempts_.back().endedAt = now;
          }
        }
      });
}

void LevelSummary::Print(std::FILE* out, double now, bool lastUnplayed) const {
  for (const Attempt& a : attempts_) {
    // A last attempt that did reach an outcome is still printed.
    if (lastUnplayed && &a == &attempts_.back() && !a.outcome) break;
    double ended = a.outcome ? a.endedAt : now;
    std::fprintf(out, "level %ld %s: %s after %.2f s\n", a.level + 1, a.templateName.c_str(),
                 a.outcome ? a.outcome->c_str() : "unfinished", ended - a.loadedAt);
  }
}

}  // namespace ink
