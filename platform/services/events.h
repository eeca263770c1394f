// Game events: what the game says happened (a level loaded, an outcome, a panel shown), as a
// name and a few fields. The headless runner writes them to the trace; tests listen too.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ink {

struct EventField {
  std::string key;
  std::variant<int64_t, double, std::string, bool> value;
};

class Events {
 public:
  using Listener = std::function<void(std::string_view name, std::span<const EventField> fields)>;

  void Emit(std::string_view name, std::initializer_list<EventField> fields = {}) {
    if (listeners_.empty()) return;
    std::vector<EventField> list(fields);
    // By index and by copy: a listener may add listeners, which can move the vector.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      Listener listener = listeners_[i];
      listener(name, list);
    }
  }
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace ink
