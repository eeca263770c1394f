// Six moments of play rendered off-screen by the real binary and held against the reference
// images in tests/data/golden: two runs side by side, the bot winning level 1 and a finger that
// starts it and then lets the squad be caught. A pixel differs when a channel is off by more
// than kChannelTolerance; a few may (the software rasteriser rounds a little differently on
// other processors), a moved panel, a ghost of the last level or a lost label may not.
// scripts/golden remakes the references (INK_GOLDEN_UPDATE=1 makes this test write them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_image.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

constexpr int kChannelTolerance = 24;
constexpr double kAllowedFraction = 0.003;
constexpr const char* kSize = "270x480";

struct Moment {
  const char* name;
  long frame;
  bool bot;  // from the bot's run; else from the run that gets caught
};

constexpr Moment kMoments[] = {
    {"level_start", 2, false}, {"painting", 58, true},    {"behind_wall", 180, false},
    {"win_card", 545, true},   {"lose_card", 430, false}, {"level_change", 580, true},
};

using Image = test::PngImage;

// The share of pixels where some channel is off by more than the tolerance.
double DifferingFraction(const Image& a, const Image& b) {
  size_t differing = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > kChannelTolerance) {
        ++differing;
        break;
      }
    }
  }
  return double(differing) / double(a.rgba.size() / 4);
}

std::string Shots(const TempDir& dir, bool bot) {
  std::string args;
  for (const Moment& m : kMoments) {
    if (m.bot != bot) continue;
    args += " --screenshot '" + std::to_string(m.frame) + ":" + (dir / m.name) + ".png'";
  }
  return args;
}

// Both runs at once, each with its own data folder; their exit codes land in files.
void RenderMoments(const TempDir& dir) {
  std::filesystem::create_directories(dir / "bot");
  std::filesystem::create_directories(dir / "caught");
  // Tap to start at half a second, then nothing: the squad waits behind the grey wall.
  WriteText(dir / "caught.json", R"({"events": [{"t": 0.5, "type": "down", "x": 135, "y": 200},
                                               {"t": 0.6, "type": "up", "x": 135, "y": 200}]})");
  const std::string game = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + INK_BINARY +
                           "' --headless --seed 1 --size " + kSize;
  const std::string bot = game + " --autoplay --data-dir '" + (dir / "bot") + "'" +
                          Shots(dir, true) + " >/dev/null 2>'" + (dir / "bot.err") + "'";
  const std::string caught = game + " --script '" + (dir / "caught.json") + "' --data-dir '" +
                             (dir / "caught") + "'" + Shots(dir, false) + " >/dev/null 2>'" +
                             (dir / "caught.err") + "'";
  const std::string both = "(" + bot + "; echo $? >'" + (dir / "bot.rc") + "') & (" + caught +
                           "; echo $? >'" + (dir / "caught.rc") + "'); wait";
  ASSERT_EQ(std::system(both.c_str()), 0);
  EXPECT_EQ(ReadText(dir / "bot.rc"), "0\n") << ReadText(dir / "bot.err");
  EXPECT_EQ(ReadText(dir / "caught.rc"), "0\n") << ReadText(dir / "caught.err");
}

TEST(GoldenScreens, SixMomentsOfPlayLookAsTheirReferences) {
  TempDir dir;
  RenderMoments(dir);
  if (HasFatalFailure()) return;
  const std::string references = std::string(INK_TEST_DATA_DIR) + "/golden";
  const bool update = std::getenv("INK_GOLDEN_UPDATE") != nullptr;
  // Failures leave what was drawn in the build's test folder, to look at beside the reference
  // (not under a fixed name in the shared temporary folder, where another user could plant it).
  const std::string kept = std::filesystem::current_path() / "golden-failures";
  for (const Moment& m : kMoments) {
    const std::string drawn = dir / (std::string(m.name) + ".png");
    const std::string reference = references + "/" + m.name + ".png";
    if (update) {
      std::filesystem::create_directories(references);
      std::filesystem::copy_file(drawn, reference,
                                 std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    Image actual = Image::Load(drawn), expected = Image::Load(reference);
    ASSERT_FALSE(actual.rgba.empty()) << m.name << ": nothing was drawn";
    ASSERT_FALSE(expected.rgba.empty()) << reference << " is missing: run scripts/golden";
    ASSERT_EQ(actual.width, expected.width) << m.name;
    ASSERT_EQ(actual.height, expected.height) << m.name;
    const double off = DifferingFraction(actual, expected);
    if (off > kAllowedFraction) {
      std::filesystem::create_directories(kept);
      std::filesystem::copy_file(drawn, kept + "/" + m.name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_LE(off, kAllowedFraction)
        << m.name << " (frame " << m.frame << "): " << off * 100.0 << "% of pixels differ; "
        << "drawn: " << kept << "/" << m.name << ".png, reference: " << reference;
  }
}

}  // namespace
}  // namespace ink
