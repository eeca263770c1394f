// What a run played, level by level: each attempt's number, template, outcome and seconds of
// game time from its load to its outcome. The headless runner prints it when the run ends.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ink {

class Scene;

class LevelSummary {
 public:
  struct Attempt {
    long level = 0;  // zero-based, as the game counts
    std::string templateName;
    std::optional<std::string> outcome;  // "Win", "Lose", "LoseCutScene"; none: unfinished
    double loadedAt = 0.0;
    double endedAt = 0.0;
  };

  // Listens to the scene's game events from now on.
  void Listen(Scene& scene);
  const std::vector<Attempt>& Attempts() const { return attempts_; }
  // One line per attempt, e.g. "level 1 levels/level01: Win after 9.52 s"; `now` closes the
  // last one if it has no outcome yet, or leaves it out when `lastUnplayed`.
  void Print(std::FILE* out, double now, bool lastUnplayed = false) const;

 private:
  std::vector<Attempt> attempts_;
};

}  // namespace ink
