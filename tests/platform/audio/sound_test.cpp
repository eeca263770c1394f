// Sound files and what is made of them: the WAVE reader's refusals, each naming the file, the
// resampling that makes pitch variants, and the mixed output itself, recorded by SDL's disk
// audio driver: a shot is audible, and nothing is with the sound preference off.
#include "platform/audio/sound.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/sound_bank.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"
#include "platform/services/prefs.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
  return s;
}

// A WAVE file; `dataSize` may claim more than the samples given.
std::string Wav(int channels, int bits, uint32_t rate, const std::string& samples,
                uint32_t dataSize) {
  std::string fmt = Le(1, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * channels * bits / 8, 4) +
                    Le(channels * bits / 8, 2) + Le(bits, 2);
  std::string body = "WAVEfmt " + Le(16, 4) + fmt + "data" + Le(dataSize, 4) + samples;
  return "RIFF" + Le(uint32_t(body.size()), 4) + body;
}

TEST(SoundFile, ReadsMono16BitAndRefusesTheRestNamingTheFile) {
  const std::string two = Le(1000, 2) + Le(uint32_t(-1000) & 0xffff, 2);
  Result<Sound> good = DecodeWav(Wav(1, 16, 22050, two, 4), "sounds/a.wav");
  ASSERT_TRUE(good.Ok()) << good.Error();
  EXPECT_EQ(good.Value().rate, 22050);
  EXPECT_EQ(good.Value().samples, (std::vector<int16_t>{1000, -1000}));

  struct Case {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"", "not a RIFF WAVE file"},
      {"RIFF" + Le(4, 4) + "AVIF", "not a RIFF WAVE file"},
      {Wav(2, 16, 22050, two, 4), "2 channels of 16 bits"},
      {Wav(1, 8, 22050, two, 4), "1 channels of 8 bits"},
      {Wav(1, 16, 4000, two, 4), "sample rate 4000 Hz"},
      {Wav(1, 16, 22050, two, 400), "chunk \"data\" is truncated"},
      {Wav(1, 16, 22050, "", 0), "no samples"},
      {"RIFF" + Le(4, 4) + "WAVE", "no \"fmt \" chunk"},
  };
  for (const Case& c : cases) {
    Result<Sound> bad = DecodeWav(c.bytes, "sounds/a.wav");
    ASSERT_FALSE(bad.Ok()) << c.says;
    EXPECT_EQ(bad.Error().rfind("sounds/a.wav: ", 0), 0u) << bad.Error();
    EXPECT_NE(bad.Error().find(c.says), std::string::npos) << bad.Error();
  }
}

TEST(SoundFile, PitchVariantsAreResampledToTheMixersRate) {
  Sound ramp;
  ramp.rate = 1000;
  for (int i = 0; i < 101; ++i) ramp.samples.push_back(int16_t(i * 100));
  struct Case {
    int rate;
    float pitch;
    size_t frames;
  } cases[] = {{1000, 1.0f, 101}, {2000, 1.0f, 201}, {1000, 2.0f, 51}, {1000, -3.0f, 101}};
  for (const Case& c : cases) {
    std::vector<int16_t> out = ResampleStereo(ramp, c.rate, c.pitch);
    ASSERT_EQ(out.size(), 2 * c.frames) << c.rate << " " << c.pitch;
    EXPECT_EQ(out[0], out[1]);  // both sides alike
    EXPECT_EQ(out[out.size() - 2], 10000);
  }
  // Halfway between two samples at twice the rate.
  EXPECT_EQ(ResampleStereo(ramp, 2000, 1.0f)[2], 50);
}

// The peak of 16-bit samples recorded while a shot was asked for (or not).
int RecordShot(bool soundOn) {
  test::TempDir dir;
  const std::string file = dir / "out.raw";
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    Scene scene({.logToStderr = false});
    scene.prefs().SetInt("sound", soundOn ? 1 : 0);
    scene.prefs().SetInt("music", 0);
    const std::string wav =
        test::ReadText(std::string(INK_SOURCE_CONTENT_DIR) + "/sounds/shot.wav");
    Result<Sound> shot = DecodeWav(wav, "shot.wav");
    EXPECT_TRUE(shot.Ok()) << shot.Error();
    if (!shot) return -1;
    Result<void> opened = Audio::Of(scene).Open("disk");
    EXPECT_TRUE(opened.Ok()) << opened.Error();
    NodeRef node = scene.CreateNode("Sound");
    scene.AddComponent<SoundBank>(
        node, [&](SoundBank& b) { b.cues["shot"].sound = std::make_shared<Sound>(shot.Value()); });
    Audio::Of(scene).Play("shot");
    for (int i = 0; i < 20; ++i) {
      scene.Tick(1.0f / 60.0f);
      SDL_Delay(16);  // the disk driver writes in real time
    }
  }
  const std::string raw = test::ReadText(file);
  EXPECT_GT(raw.size(), 4096u);
  int peak = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    int16_t v = 0;
    std::memcpy(&v, raw.data() + i, 2);
    peak = std::max(peak, std::abs(int(v)));
  }
  return peak;
}

TEST(DiskAudio, AShotIsAudibleAndSilentWithTheSoundPreferenceOff) {
  EXPECT_GT(RecordShot(true), 32767 / 10);
  EXPECT_EQ(RecordShot(false), 0);
}

// A bank naming a missing and a broken file still loads, so the game goes on without them,
// and reports each as damaged, naming the file (the content checker fails on it).
TEST(SoundFile, AMissingOrBrokenSoundIsReportedNamingTheFileAndLeftOut) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "sounds");
  test::WriteText(dir / "sounds/broken.wav", "RIFF");
  test::WriteText(dir / "sounds/bank.json",
                  R"({"name": "Sound", "components": [{"type": "SoundBank",
      "cues": {"a": {"sound": "asset:sounds/gone"}, "b": {"sound": "asset:sounds/broken"}}}]})");
  Scene scene({.logToStderr = false});
  ComponentRegistry registry;
  RegisterPlatformComponents(registry);
  Content content(dir.Path(), registry, scene.log());
  RegisterPlatformAssets(content);
  Result<Asset<Template>> bank = content.LoadTemplate("sounds/bank");
  ASSERT_TRUE(bank.Ok()) << bank.Error();
  const std::vector<std::string>& damaged = bank.Value()->Damaged();
  ASSERT_EQ(damaged.size(), 2u);
  EXPECT_NE(damaged[0].find(R"(SoundBank.cues["a"].sound: asset:sounds/gone is damaged)"),
            std::string::npos)
      << damaged[0];
  EXPECT_NE(damaged[0].find("sounds/gone.wav: cannot open"), std::string::npos) << damaged[0];
  EXPECT_NE(damaged[1].find("sounds/broken.wav: not a RIFF WAVE file"), std::string::npos)
      << damaged[1];
}

}  // namespace
}  // namespace ink
