// The developer overlay through the real binary: made for a run that renders (a screenshot
// shows it), never for a headless run without one.
#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::GameRun;
using test::ReadText;
using test::RunGame;
using test::TempDir;

constexpr const char* kMade = "[devtools] developer overlay ready";

TEST(Overlay, IsMadeForScreenshotsOnlyAndShowsOnThem) {
  TempDir dir;
  const std::string common = " --size 270x480 --data-dir '" + dir.Path() + "'";
  GameRun headless = RunGame(dir, "--headless --overlay --frames 3" + common);
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  EXPECT_EQ(headless.err.find(kMade), std::string::npos) << headless.err;

  GameRun shown = RunGame(dir, "--overlay --screenshot '3:" + (dir / "with.png") + "'" + common);
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.err.find(kMade), std::string::npos) << shown.err;
  GameRun plain = RunGame(dir, "--screenshot '3:" + (dir / "without.png") + "'" + common);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_NE(ReadText(dir / "with.png"), ReadText(dir / "without.png"));
}

}  // namespace
}  // namespace ink
