// How well the bot plays. The expert is the bot as it always was: exact aim, no delay. The
// others play through the same pointer with a person's limits, fixed here once and never
// fitted to the levels: a reaction before a new target is noticed, an aim error that halves
// each second spent on the target, a top drag speed and a pause to lift and re-place the finger.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ink {

struct BotSkill {
  std::string_view name = "expert";
  double reaction = 0.0;    // seconds from a new target coming into view to the first move at it
  float aimError = 0.0f;    // metres (root mean square) off the target at 20 m, on first sight
  double aimHalving = 1.0;  // seconds on the target that halve the error
  float dragSpeed = 0.0f;   // pixels a second the finger moves at most on a 540-wide screen; 0: any
  double liftPause = 0.0;   // seconds to lift the finger and put it down again

  bool Human() const { return reaction > 0.0; }
};

inline constexpr BotSkill kExpert{};
inline constexpr BotSkill kCasual{
    .name = "casual", .reaction = 0.35, .aimError = 0.8f, .dragSpeed = 1500.0f, .liftPause = 0.2};
inline constexpr BotSkill kNovice{
    .name = "novice", .reaction = 0.5, .aimError = 1.5f, .dragSpeed = 800.0f, .liftPause = 0.3};

// The skill of that name; none for another word.
inline std::optional<BotSkill> SkillNamed(std::string_view name) {
  for (const BotSkill& s : {kNovice, kCasual, kExpert}) {
    if (s.name == name) return s;
  }
  return std::nullopt;
}

}  // namespace ink
