// Clips as files: sampling between keys, across a loop's wrap and past a one-shot's end, and
// the load errors a broken clip gets, each naming the file, the track and the key.
#include "platform/anim/clip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/anim/anim_components.h"
#include "platform/anim/animator.h"
#include "tests/platform/content/content_fixture.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

// Writes clip text to files, loads it through the asset store and checks either the sampled poses
// or the error. A good clip is read in two steps: LocalTime turns the playing time into a time
// inside the clip, by wrapping or holding, and Sample then fills a BonePose from one track at that
// time. A broken clip comes back as a failed Result, and its message is also logged. The last test
// goes one level up and loads a broken clip through a template that names it.
class ClipTest : public ContentFixture {
 protected:
  ClipTest() { RegisterAnimAssets(content); }

  // Each call writes a new file: the asset store caches by name.
  Result<Asset<Clip>> LoadClip(const std::string& text) {
    std::string name = "clips/c" + std::to_string(files_++);
    Write(name + ".json", text);
    // The store takes the name without the .json ending. A failure is handed back instead of
    // asserted here, since some tests want to read its message.
    return content.assets().Get<Clip>(name);
  }

 private:
  int files_ = 0;
};

// A yaw from 0 to 90 degrees over the first half second, with a slide along x beside it.
constexpr const char* kSwing = R"({"duration": 1, "loop": %s, "tracks": [{"bone": "Arm", "keys": [
    {"time": 0, "rotation": [0, 0, 0], "position": [0, 0, 0]},
    {"time": 0.5, "rotation": [0, 90, 0], "position": [1, 0, 0]}]}]})";

std::string Swing(bool loop) {
  char text[512];
  // kSwing serves as the format string, so it may hold no percent sign besides the one for the
  // loop value. Text beyond the buffer would be cut off and leave broken JSON.
  std::snprintf(text, sizeof text, kSwing, loop ? "true" : "false");
  return text;
}

TEST_F(ClipTest, SamplesSlerpBetweenKeysWrapWhenLoopingAndHoldOtherwise) {
  struct Case {
    bool loop;
    double playing;
    float yaw;
    float x;
  } cases[] = {
      {true, 0.25, 45, 0.5},  {true, 0.5, 90, 1.0},  {true, 0.75, 45, 0.5},  // back round
      {true, 1.25, 45, 0.5},  {true, 0.0, 0, 0.0},   {false, 0.25, 45, 0.5},
      {false, 0.75, 90, 1.0}, {false, 7.0, 90, 1.0},  // held at the last key
  };
  // The last key is at 0.5 s. When looping, 0.75 s lies halfway from there to the wrap, so yaw and
  // x are halfway back to the first key: 45 and 0.5. Without the loop, the same time holds 90 and
  // 1.
  for (const Case& c : cases) {
    Result<Asset<Clip>> clip = LoadClip(Swing(c.loop));
    ASSERT_TRUE(clip.Ok()) << clip.Error();
    const Clip& swing = *clip.Value();
    // Asserted, as the lines below index the first track.
    ASSERT_EQ(swing.tracks.size(), 1u);
    EXPECT_TRUE(swing.tracks[0].hasPositions);
    BonePose pose;
    swing.Sample(swing.tracks[0], swing.LocalTime(c.playing), pose);
    EXPECT_LT(Angle(pose.rotation, Euler(0, c.yaw, 0)), 0.01f)
        << "loop " << c.loop << " at " << c.playing;
    EXPECT_NEAR(pose.position.x, c.x, 1e-5f) << "loop " << c.loop << " at " << c.playing;
  }
}

TEST_F(ClipTest, RotationsOnlyTracksLeaveThePositionAloneAndOneKeyHolds) {
  Result<Asset<Clip>> clip = LoadClip(R"({"duration": 2, "tracks": [
      {"bone": "A/B", "keys": [{"time": 1, "rotation": [30, 0, 0]}]}]})");
  ASSERT_TRUE(clip.Ok()) << clip.Error();
  const Clip& c = *clip.Value();
  // The file has no loop field: a clip loops unless it says otherwise.
  EXPECT_TRUE(c.loop);
  EXPECT_EQ(c.tracks[0].bone, "A/B");
  EXPECT_FALSE(c.tracks[0].hasPositions);
  // Before, at and after the only key, which sits at 1 s.
  for (float time : {0.0f, 1.0f, 1.9f}) {
    // The pose starts with a position that Sample has to leave as it is, since the track has none
    // to give.
    BonePose pose{{3, 4, 5}, kQuatIdentity};
    c.Sample(c.tracks[0], time, pose);
    EXPECT_LT(Angle(pose.rotation, Euler(30, 0, 0)), 0.01f) << time;
    EXPECT_EQ(pose.position, Vec3(3, 4, 5));
  }
}

TEST_F(ClipTest, BrokenClipsAreRefusedWithTheTrackAndKeyNamed) {
  // Wraps the keys in a 1 s clip with a single track, hence the tracks[0], the "Hips" and the 0..1
  // range in the messages below. An empty string gives an empty key list.
  auto track = [](const std::string& keys) {
    return R"({"duration": 1, "tracks": [{"bone": "Hips", "keys": [)" + keys + "]}]}";
  };
  struct Case {
    std::string text;
    // Matched as a part of the error, so a case can leave out the file name in front or the value
    // at the end.
    std::string message;
  } cases[] = {
      {R"({"tracks": []})", ".json: duration: expected a duration in seconds, got nothing"},
      {R"({"duration": 0, "tracks": []})",
       ".json: duration: expected a duration above 0 seconds, got 0"},
      {track(R"({"time": 0.5, "rotation": [0, 0, 0]}, {"time": 0.25, "rotation": [0, 0, 0]})"),
       ".json: tracks[0].keys[1].time: expected a time after the previous key's 0.5 "
       "(track \"Hips\"), got 0.25"},
      {track(R"({"time": 0, "rotation": [0, 0, 0]}, {"time": 0, "rotation": [0, 0, 0]})"),
       "tracks[0].keys[1].time: expected a time after the previous key's 0"},
      {track(R"({"time": 0, "rotation": [0, 0, 0]}, {"time": 1.5, "rotation": [0, 0, 0]})"),
       "tracks[0].keys[1].time: expected a time within 0..1 (track \"Hips\"), got 1.5"},
      {track(R"({"time": -0.1, "rotation": [0, 0, 0]})"),
       "tracks[0].keys[0].time: expected a time within 0..1 (track \"Hips\"), got -0.1"},
      {track(R"({"rotation": [0, 0, 0]})"),
       "tracks[0].keys[0].time: expected a time in seconds (track \"Hips\"), got nothing"},
      {track(R"({"time": 0})"), "tracks[0].keys[0].rotation: expected a rotation"},
      {track(R"({"time": 0, "rotation": "up"})"),
       "tracks[0].keys[0].rotation: expected Euler angles [x, y, z] in degrees"},
      {track(R"({"time": 0, "rotation": [0, 0, 0], "position": [0, 1, 0]},
                {"time": 1, "rotation": [0, 0, 0]})"),
       "tracks[0].keys[1].position: expected a position, as the track's first key has one "
       "(track \"Hips\"), got none"},
      {track(R"({"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 0, 0],
                 "position": [0, 1, 0]})"),
       "tracks[0].keys[1].position: expected no position, as the track's first key has none"},
      {track(R"({"time": 0, "rotation": [0, 0, 0], "scale": [1, 1, 1]})"),
       "tracks[0].keys[0]: unknown field \"scale\""},
      {track(""), "tracks[0].keys: expected at least one key, got none"},
      {R"({"duration": 1, "tracks": [{"keys": [{"time": 0, "rotation": [0, 0, 0]}]}]})",
       "tracks[0].bone: expected a bone path such as \"Hips/Spine\", got nothing"},
      {R"({"duration": 1, "tracks": [{"bone": "A", "keys": [{"time": 0, "rotation": [0, 0, 0]}]},
                                      {"bone": "A", "keys": [{"time": 0, "rotation": [0, 0, 0]}]}]})",
       "tracks[1].bone: expected a bone no other track animates, got \"A\""},
      {R"({"duration": 1, "loop": 1, "tracks": []})", "loop: expected true or false, got 1"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count below covers this load alone.
    LogCapture logged(log);
    Result<Asset<Clip>> clip = LoadClip(c.text);
    ASSERT_FALSE(clip.Ok()) << c.text;
    EXPECT_THAT(clip.Error(), HasSubstr(c.message)) << c.text;
    // The path stops at the "c" because the number after it depends on how many files came before.
    EXPECT_THAT(clip.Error(), HasSubstr(dir.Path() + "/clips/c")) << c.text;
    EXPECT_EQ(logged.Count(LogLevel::Error, c.message), 1) << c.text;
  }
}

TEST_F(ClipTest, ATemplateNamingABrokenClipDoesNotLoad) {
  // Only this test loads a component, so the type is registered here and not in the fixture.
  registry.Register<Animator>();
  Write("clips/bad.json", R"({"duration": -1, "tracks": []})");
  Write("character.json", R"({"name": "C", "components": [{"type": "Animator",
      "states": [{"name": "Run", "clip": "asset:clips/bad"}]}]})");
  Result<Asset<Template>> loaded = content.LoadTemplate("character");
  ASSERT_FALSE(loaded.Ok());
  // The error carries both levels: the template field that names the clip and, below, the clip's
  // own reason for being refused.
  EXPECT_THAT(loaded.Error(), HasSubstr("Animator.states[0].clip: expected a clip asset"));
  EXPECT_THAT(loaded.Error(), HasSubstr("duration above 0"));
}

}  // namespace
}  // namespace ink::test
