// The level generator, as a library the tests call directly: a short plan of a level (its
// walls and their stops, armies, recruits, squad and finish) written out as a full level file,
// laid out like the hand-made ones and with its lists already collected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/result.h"

namespace ink::tools {

struct GeneratedLevel {
  std::string name;  // "level09": the file levels/level09.json
  std::string text;  // the whole file
};

// Every level of a plan file's text ({"levels": [...]}), or the first fault of the plan,
// naming the level and the field.
Result<std::vector<GeneratedLevel>> GenerateLevels(std::string_view planText);

// GenerateLevels over the plan file, then each level written to <contentRoot>/levels/ (only
// those named in `only`, when it is not empty) where its file differs. Returns a line for
// each file written.
Result<std::vector<std::string>> GenerateAndWrite(const std::string& contentRoot,
                                                  const std::string& planFile,
                                                  const std::vector<std::string>& only);

}  // namespace ink::tools
