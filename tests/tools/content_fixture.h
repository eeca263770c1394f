// A scratch content folder for the content tool's tests: the shipped folders and the main
// scene linked in, the shipped levels linked one file each into a levels/ folder of its own
// (the rewrites land in that folder, never in the shipped one), and small levels written
// by the tests beside them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/shipped_content.h"
#include "tests/support/temp_dir.h"
#include "tools/level_check.h"

namespace ink::test {

using Json = nlohmann::ordered_json;

// The first component entry of that type in a file's node tree; null when there is none.
inline Json* ComponentIn(Json& node, const std::string& type) {
  if (node.contains("components")) {
    for (Json& c : node["components"])
      if (c.value("type", "") == type) return &c;
  }
  if (node.contains("children")) {
    for (Json& child : node["children"])
      if (Json* found = ComponentIn(child, type)) return found;
  }
  return nullptr;
}

class ContentFixture : public ::testing::Test {
 protected:
  ContentFixture() { CopyShippedContent(dir.Path()); }

  std::string Root() const { return dir.Path(); }
  std::string LevelPath(const std::string& level) const {
    return dir / ("levels/" + level + ".json");
  }
  void WriteLevel(const std::string& level, const std::string& json) {
    WriteText(LevelPath(level), json);
  }
  Json ReadLevel(const std::string& level) const { return Json::parse(ReadText(LevelPath(level))); }

  // Replaces the linked main scene with an edited copy.
  void EditScene(const std::function<void(Json&)>& edit) {
    Json scene = Json::parse(ReadText(dir / "scene.json"));
    edit(scene);
    std::filesystem::remove(dir / "scene.json");
    WriteText(dir / "scene.json", scene.dump(2));
  }
  std::vector<std::string> Validate(const std::vector<std::string>& levels) {
    return tools::Validate(Root(), levels);
  }

  static bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }

  TempDir dir;
};

}  // namespace ink::test
