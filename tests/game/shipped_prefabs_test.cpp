// Every shipped prefab loads, builds with all of its references resolved, and runs a few
// frames without a warning.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

class ShippedPrefabsTest : public GameFixture {};

TEST_F(ShippedPrefabsTest, EachBuildsAndRunsQuietly) {
  LogCapture logged(scene.log());
  int count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(INK_SOURCE_CONTENT_DIR) + "/prefabs")) {
    if (entry.path().extension() != ".json") continue;
    std::string name = "prefabs/" + entry.path().stem().string();
    SCOPED_TRACE(name);
    EXPECT_FALSE(Spawn(name).IsNull());
    ++count;
  }
  EXPECT_GE(count, 10);
  Run(0.5f);
  for (const LogLine& line : logged.Lines()) {
    EXPECT_LT(line.level, LogLevel::Warning) << line.tag << ": " << line.text;
  }
}

}  // namespace
}  // namespace ink::test
