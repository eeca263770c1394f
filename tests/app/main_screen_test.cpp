// The shipped main scene as a player first sees it, rendered off-screen by the real binary at
// the default phone size: the level labels, the progress bar and the start prompt are drawn
// where the layout puts them, as light type on dark and dark type on light.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"
#include "tests/support/png_image.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::GameRun;
using test::RunGame;
using test::TempDir;

struct Shot {
  int width = 0, height = 0;
  test::PngImage image;

  bool Load(const std::string& png) {
    image = test::PngImage::Load(png);
    width = image.width;
    height = image.height;
    return !image.rgba.empty();
  }

  // Brightness 0..255 of a pixel, y counted from the bottom like the UI's layout.
  int Luma(int x, int y) const {
    const unsigned char* p = image.Pixel(x, height - 1 - y);
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
  }
  // How many pixels of the box [x0, x1) x [y0, y1) pass `test(r, g, b)`.
  template <class Test>
  int CountIf(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = image.Pixel(x, height - 1 - y);
        n += test(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
      }
    }
    return n;
  }
  // How many pixels of a box around (cx, cy) are brighter than `above` or darker than `below`.
  int Count(int cx, int cy, int halfW, int halfH, int above, int below) const {
    int n = 0;
    for (int y = cy - halfH; y <= cy + halfH; ++y) {
      for (int x = cx - halfW; x <= cx + halfW; ++x) {
        int l = Luma(x, y);
        n += (l > above || l < below) ? 1 : 0;
      }
    }
    return n;
  }
};

TEST(MainScreen, ShowsTheLevelLabelsTheProgressBarAndTheStartPromptReadably) {
  TempDir dir;
  std::string png = dir / "screen.png";
  GameRun run = RunGame(
      dir, "--headless --size 540x960 --screenshot '2:" + png + "' --data-dir '" + dir.Path() + "'",
      "env -u DISPLAY -u WAYLAND_DISPLAY");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Shot shot;
  ASSERT_TRUE(shot.Load(png));
  ASSERT_EQ(shot.width, 540);
  ASSERT_EQ(shot.height, 960);

  // Canvas units are half pixels here. The bar runs along the top, 92 pixels down; the level
  // number sits left of it on a white badge, the next one right of it on a dark one.
  const int barY = 960 - 92;
  const int sky = shot.Luma(500, 600);
  EXPECT_LT(shot.Luma(200, barY), sky - 40) << "the bar's track is darker than the sky";
  EXPECT_GT(shot.Count(75, barY, 14, 18, 255, 90), 60) << "dark digit on the white badge";
  EXPECT_GT(shot.Count(75, barY, 30, 30, 235, -1), 1500) << "the white badge itself";
  EXPECT_GT(shot.Count(465, barY, 14, 18, 235, -1), 60) << "white digit on the dark badge";
  // The start prompt: white letters on a dark strip, 210 pixels up from the bottom.
  EXPECT_GT(shot.Count(270, 210, 170, 18, 235, -1), 800) << "the prompt's letters";
  EXPECT_GT(shot.Count(270, 210, 170, 18, 256, 130), 4000) << "the strip behind them";
}

// Level 2 a second and a half after the bot's first tap: the squad has run to the first wall
// and the bot is painting ahead of it.
TEST(MainScreen, ALevelInPlayShowsTheSquadTheWallsThePaintAndTheInterface) {
  TempDir dir;
  std::string png = dir / "play.png";
  test::WriteText(dir / "prefs.json", "{\"lvl\": 1}\n");
  GameRun run = RunGame(dir,
                        "--headless --autoplay --size 540x960 --screenshot '120:" + png +
                            "' --data-dir '" + dir.Path() + "'",
                        "env -u DISPLAY -u WAYLAND_DISPLAY");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Shot shot;
  ASSERT_TRUE(shot.Load(png));

  // Level 2 is blue: its squad, its painted wall and its paint on the grey road.
  auto blue = [](int r, int g, int b) { return b > r + 60 && b > g + 30; };
  auto wallGrey = [](int r, int g, int b) {
    return r > 150 && std::abs(r - g) < 10 && r - b > 2 && r - b < 25;
  };
  int paint = shot.CountIf(40, 250, 500, 700, blue);
  int wall = shot.CountIf(40, 250, 500, 800, wallGrey);
  EXPECT_GT(paint, 3000) << "the squad and the paint around it";
  EXPECT_GT(wall, 1500) << "the unpainted wall ahead";
  const int barY = 960 - 92;
  EXPECT_GT(shot.Count(75, barY, 30, 30, 235, -1), 1500) << "the level badge";
  EXPECT_GT(shot.Count(75, barY, 14, 18, 255, 90), 60) << "its number";
  EXPECT_EQ(shot.Count(270, 210, 170, 18, 235, -1), 0) << "no start prompt once in play";
}

}  // namespace
}  // namespace ink
