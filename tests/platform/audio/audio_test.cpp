// The scene's sound without a device: which voices play under the caps, what the player's
// preference and a pause let through, which game events play which cue, the music's ducking,
// and that none of it draws from the game's own random stream.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_bank.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"
#include "platform/services/random.h"
#include "tests/support/frame.h"

namespace ink {
namespace {

using test::kFrame;

// A sound of `seconds` of silence at 1000 Hz: only its length matters here.
Asset<Sound> Silence(float seconds) {
  auto s = std::make_shared<Sound>();
  s->rate = 1000;
  // The length sets the sample count, 0.2 s giving 200 samples at the rate of 1000. The two
  // thousands must stay equal, or a sound would last longer or shorter than the test asked for.
  s->samples.assign(size_t(seconds * 1000.0f), 0);
  return s;
}

// Tests fill `cues` and `events` first and call MakeBank afterwards: the bank gets copies, so a
// cue changed later would not reach it.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : scene({.logToStderr = false}) {
    // Plays are observed through the scene's "sound" event, whose first field is read as the cue's
    // name in a string. A refused play shows up as a missing entry in `heard`.
    scene.events().AddListener([this](std::string_view name, std::span<const EventField> f) {
      if (name == "sound") heard.push_back(std::get<std::string>(f[0].value));
    });
  }

  SoundCue& Cue(const std::string& name, float seconds, int32_t maxVoices, int32_t priority = 0) {
    // The reference points into a std::map, which does not move its elements, so it outlives
    // further Cue calls. Tests use it to set ducksMusic, pitches and the like before MakeBank.
    SoundCue& cue = cues[name];
    cue.sound = Silence(seconds);
    cue.maxVoices = maxVoices;
    cue.priority = priority;
    return cue;
  }
  SoundBank& MakeBank(int32_t voices) {
    NodeRef node = scene.CreateNode("Sound");
    return scene.AddComponent<SoundBank>(node, [&](SoundBank& b) {
      b.cues = cues;
      b.voices = voices;
      b.events = events;
      b.music = Silence(1.0f);
    });
  }
  // Time passes only through these ticks, so sounds end after a fixed number of frames and not
  // after real time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }

  Scene scene;
  std::map<std::string, SoundCue> cues;
  std::map<std::string, std::string> events;
  std::vector<std::string> heard;
};

TEST_F(AudioTest, ACueBeyondItsOwnLimitIsDroppedUntilAVoiceEndsOnTheGameClock) {
  Cue("splat", 0.2f, 2);
  MakeBank(8);
  Audio& audio = Audio::Of(scene);
  // Of five requests only two get through, held back by the cue's own limit of 2 while the bank
  // still has six voices free.
  for (int i = 0; i < 5; ++i) audio.Play("splat");
  EXPECT_EQ(heard, (std::vector<std::string>{"splat", "splat"}));
  Frames(6);  // 0.1 s: both still sound
  audio.Play("splat");
  EXPECT_EQ(heard.size(), 2u);
  // Now 13 frames have passed, about 0.217 s, so both first voices are over. The next play is
  // accepted and is the only voice left to count.
  Frames(7);  // past 0.2 s
  audio.Play("splat");
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(audio.VoiceCount(), 1u);
}

TEST_F(AudioTest, AFullMixerDropsTheLowestPriorityAndRefusesWhatEveryVoiceOutranks) {
  // Each cue allows 8 voices of its own, so only the bank's 3 can run out. A higher number wins:
  // shot (0) beats splat (-1), which beats ambient (-5).
  Cue("splat", 1.0f, 8, -1);
  Cue("shot", 1.0f, 8, 0);
  Cue("ambient", 1.0f, 8, -5);
  MakeBank(3);
  Audio& audio = Audio::Of(scene);
  for (int i = 0; i < 3; ++i) audio.Play("splat");
  audio.Play("shot");     // takes a splat's voice
  audio.Play("ambient");  // outranked by every voice
  // `heard` records starts only, so the splat that lost its voice stays listed.
  EXPECT_EQ(heard, (std::vector<std::string>{"splat", "splat", "splat", "shot"}));
  EXPECT_EQ(audio.VoiceCount(), 3u);
}

TEST_F(AudioTest, ThePreferenceAndAPauseDecideWhatIsHeard) {
  Cue("shot", 0.1f, 4);
  Cue("click", 0.1f, 4).whilePaused = true;
  MakeBank(8);
  Audio& audio = Audio::Of(scene);
  // With the preference off even the click is refused: whilePaused lifts the pause, not the
  // preference.
  scene.prefs().SetInt("sound", 0);
  audio.Play("shot");
  audio.Play("click");
  EXPECT_TRUE(heard.empty());
  scene.prefs().SetInt("sound", 1);
  scene.SetPaused(true);
  audio.Play("shot");
  audio.Play("click");
  EXPECT_EQ(heard, (std::vector<std::string>{"click"}));
}

TEST_F(AudioTest, GameEventsPlayTheirCuesTheValuedKeyBeforeTheBareName) {
  Cue("win", 0.1f, 1);
  Cue("any", 0.1f, 4);
  // A key is either "event:value" or the event's name alone. Win finds its own key and plays just
  // that cue, not "any" as well; Lose has no key of its own and falls back to "outcome";
  // level_loaded matches neither and stays silent.
  events = {{"outcome:Win", "win"}, {"outcome", "any"}};
  MakeBank(8);
  scene.events().Emit("outcome", {{"outcome", std::string("Win")}, {"level", int64_t(0)}});
  scene.events().Emit("outcome", {{"outcome", std::string("Lose")}});
  scene.events().Emit("level_loaded");
  EXPECT_EQ(heard, (std::vector<std::string>{"win", "any"}));
}

TEST_F(AudioTest, TheMusicDucksUnderAJingleAndComesBackAfterIt) {
  Cue("win", 0.5f, 1).ducksMusic = true;
  SoundBank& bank = MakeBank(8);
  Audio& audio = Audio::Of(scene);
  Frames(1);
  const float full = audio.MusicLevel();
  EXPECT_FLOAT_EQ(full, bank.musicVolume * bank.masterVolume);
  audio.Play("win");
  // Ten frames are 0.17 s, well inside the 0.5 s jingle, and the level must have come all the way
  // down by then.
  Frames(10);
  EXPECT_FLOAT_EQ(audio.MusicLevel(), full * bank.duckedMusic);
  // 40 frames after the play, 0.67 s, the jingle has been over for about 0.17 s, time enough for
  // the full level to return.
  Frames(30);
  EXPECT_FLOAT_EQ(audio.MusicLevel(), full);
  scene.prefs().SetInt("music", 0);
  Frames(1);
  EXPECT_EQ(audio.MusicLevel(), 0.0f);
}

TEST_F(AudioTest, VariedPlaysLeaveTheGamesRandomDrawsAsTheyWere) {
  // At 0.01 s the sound is shorter than a frame, so each voice is over before the next play and
  // the limit of 4 does not refuse any of the 20.
  SoundCue& cue = Cue("shot", 0.01f, 4);
  cue.pitches = {1.0f, 0.9f, 1.1f};
  cue.volumeJitter = 0.3f;
  MakeBank(8);
  for (int i = 0; i < 20; ++i) {
    Audio::Of(scene).Play("shot");
    Frames(1);
  }
  EXPECT_EQ(heard.size(), 20u);
  // A new generator with the scene's seed gives the first number of the sequence. The scene's own
  // generator must still be at that point, so a single draw made for pitch or volume would show
  // here.
  Random fresh(scene.Seed());
  EXPECT_EQ(scene.random().NextU32(), fresh.NextU32());
}

TEST_F(AudioTest, AnUnknownCueIsLoggedOnceAndPlaysNothing) {
  MakeBank(8);
  int warnings = 0;
  // The comparison adds 1 for a warning and 0 for other levels, so unrelated log lines do not
  // disturb the count.
  scene.log().AddListener(
      [&](const LogLine& line) { warnings += line.level == LogLevel::Warning; });
  Audio::Of(scene).Play("nothing");
  Audio::Of(scene).Play("nothing");
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace ink
