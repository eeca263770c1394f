// The binary's rendering paths end to end: screenshots off-screen without any display, and
// the clear refusal to open a window where there is no display.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/game_run.h"
#include "tests/support/png_image.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::GameRun;
using test::ReadText;
using test::RunGame;
using test::TempDir;
using test::WriteText;

// Runs the binary with no display at all: no X, no Wayland.
GameRun RunWithoutDisplay(const TempDir& dir, const std::string& env, const std::string& args) {
  return RunGame(dir, args + " --data-dir '" + dir.Path() + "'",
                 "env -u DISPLAY -u WAYLAND_DISPLAY " + env);
}

// A scene of one camera with a known background, in a content folder of its own.
std::string WriteCameraScene(const TempDir& dir) {
  std::filesystem::create_directories(dir / "content");
  WriteText(dir / "content/scene.json", R"({"name": "Main", "children": [
    {"name": "Camera", "components": [{"type": "Camera", "backgroundColor": [1, 0.5, 0, 1]}]}
  ]})");
  return "--content '" + (dir / "content") + "'";
}

TEST(Window, AScreenshotIsAPngOfTheRenderedFrameAtTheAskedSize) {
  TempDir dir;
  std::string content = WriteCameraScene(dir);
  for (const char* frame : {"0", "3"}) {
    std::string png = dir / (std::string("shot") + frame + ".png");
    GameRun run = RunWithoutDisplay(
        dir, "", content + " --size 40x30 --screenshot '" + frame + ":" + png + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    test::PngImage shot = test::PngImage::Load(png);
    ASSERT_FALSE(shot.rgba.empty()) << png;
    EXPECT_EQ(shot.width, 40);
    EXPECT_EQ(shot.height, 30);
    for (int i : {0, 40 * 30 - 1}) {
      EXPECT_EQ(shot.rgba[size_t(i) * 4 + 0], 255) << "pixel " << i;
      EXPECT_NEAR(shot.rgba[size_t(i) * 4 + 1], 128, 1) << "pixel " << i;
      EXPECT_EQ(shot.rgba[size_t(i) * 4 + 2], 0) << "pixel " << i;
    }
  }
}

TEST(Window, ScreenshotsThatCannotBeTakenSayWhy) {
  TempDir dir;
  std::string content = WriteCameraScene(dir);
  GameRun late = RunWithoutDisplay(dir, "", content + " --frames 2 --screenshot '5:a.png'");
  EXPECT_EQ(late.exitCode, 2);
  EXPECT_NE(late.err.find("beyond --frames 2"), std::string::npos) << late.err;

  GameRun unwritable =
      RunWithoutDisplay(dir, "", content + " --screenshot '0:" + (dir / "no/such/dir.png") + "'");
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("cannot write the screenshot"), std::string::npos)
      << unwritable.err;
}

// A screenshot run ends at its last request, scene dumps included.
TEST(Window, AScreenshotRunLastsUntilItsLastDump) {
  TempDir dir;
  std::string content = WriteCameraScene(dir);
  std::string dump = dir / "d.json";
  GameRun run = RunWithoutDisplay(
      dir, "", content + " --screenshot '1:" + (dir / "a.png") + "' --dump-scene '4:" + dump + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(ReadText(dump).find("\"Camera\""), std::string::npos);
}

TEST(Window, WithoutADisplayTheGameExits2PointingToHeadless) {
  TempDir dir;
  // SDL's fallbacks when nothing else works, and whatever it picks on its own.
  for (const char* env : {"SDL_VIDEODRIVER=dummy", "SDL_VIDEODRIVER=offscreen", ""}) {
    GameRun run = RunWithoutDisplay(dir, env, "--frames 1");
    EXPECT_EQ(run.exitCode, 2) << env << ": " << run.err;
    EXPECT_NE(run.err.find("cannot open a window"), std::string::npos) << env << ": " << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << env << ": " << run.err;
  }
}

}  // namespace
}  // namespace ink
