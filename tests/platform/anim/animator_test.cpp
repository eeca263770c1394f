// The animator on a small rig of its own: state switching by name, clip time under speed and
// time scale, loops and one-shots at their end, cross-fades, what a disabled animator leaves
// alone, and the warnings for content that names what is not there.
#include "platform/anim/animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/anim/anim_components.h"
#include "platform/anim/animation.h"
#include "tests/platform/anim/anim_fixture.h"
#include "tests/platform/content/content_fixture.h"

namespace ink::test {
namespace {

// Writes three short clips and a small rig as content files, spawns the rig through the template
// loader and compares its bones with angles worked out from the keys. The constructor has to
// register the component and the asset types before Spawn loads a rig. Spawn stores the new root
// in rig, and Bone, Yaw and AngleTo look bones up from there, so they see the latest rig. The
// clock moves only through scene ticks, nearly always by way of Run, so a test can switch states
// or move bones by hand between two stretches of time.
class AnimatorTest : public ContentFixture {
 protected:
  AnimatorTest() {
    registry.Register<Animator>();
    RegisterAnimAssets(content);
    // Arm: a yaw of 0 -> 90 -> back to 0 over a second. Once: 0 -> 90 over a second, then
    // held. Lift: the leg pitches 0 -> 60 over a second.
    Write("clips/swing.json", R"({"duration": 1, "tracks": [{"bone": "Arm", "keys": [
        {"time": 0, "rotation": [0, 0, 0]}, {"time": 0.5, "rotation": [0, 90, 0]}]}]})");
    Write("clips/once.json", R"({"duration": 1, "loop": false, "tracks": [{"bone": "Arm",
        "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 90, 0]}]}]})");
    Write("clips/lift.json", R"({"duration": 1, "loop": false, "tracks": [{"bone": "Leg",
        "keys": [{"time": 0, "rotation": [0, 0, 0], "position": [0, 0, 0]},
                 {"time": 1, "rotation": [60, 0, 0], "position": [0, 2, 0]}]}]})");
  }

  // A rig whose animator has the three states and the given extra fields. Each call writes
  // a new file: the asset store caches by name.
  Animator& Spawn(const std::string& fields = R"("crossFade": 0)") {
    std::string name = "rig" + std::to_string(rigs_++);
    // The fields are spliced in as raw JSON members between the type and the states, so they must
    // hold at least one member and no trailing comma; an empty string would leave two commas in a
    // row. The arm rests at a yaw of -10, which no clip key uses, so a return to the rest pose
    // can't be mistaken for a sampled 0.
    Write(name + ".json", R"({"name": "Rig", "components": [{"type": "Animator", )" + fields + R"(,
        "states": [{"name": "Swing", "clip": "asset:clips/swing"},
                   {"name": "Once", "clip": "asset:clips/once"},
                   {"name": "Lift", "clip": "asset:clips/lift"}]}],
        "children": [{"name": "Arm", "rotation": [0, -10, 0]},
                     {"name": "Leg", "position": [0, 1, 0]}]})");
    rig = Instantiate(scene, *Load(name));
    return *At<Animator>(rig);
  }

  void Run(float seconds) {
    // Rounds to the nearest whole number of frames: a quotient of 14.999 still gives 15 ticks,
    // where truncation would give 14.
    for (long i = std::lround(seconds / kFrame); i > 0; --i) scene.Tick(kFrame);
  }

  float Yaw(const char* bone) { return EulerAngles(Bone(bone).LocalRotation()).y; }
  // Measures the whole rotation, so a stray turn about another axis counts as an error too; Yaw
  // would miss it.
  float AngleTo(const char* bone, Quat expected) {
    return Angle(Bone(bone).LocalRotation(), expected);
  }
  // Both lookups are dereferenced unchecked, so the path must name a bone that still exists below
  // the current rig.
  Node& Bone(const char* path) { return *scene.Get(scene.Get(rig)->Find(path)); }

  NodeRef rig;

 private:
  int rigs_ = 0;
};

TEST_F(AnimatorTest, PlaysItsDefaultStateAndSwitchesByNameFromTheStart) {
  struct Case {
    std::string fields;
    std::string_view first;
  } cases[] = {
      {R"("crossFade": 0, "defaultState": "Once")", "Once"},
      {R"("crossFade": 0)", "Swing"},  // no default: the first state
  };
  for (const Case& c : cases) {
    Animator& animator = Spawn(c.fields);
    // No state is entered until the first tick, so the name is still empty here.
    EXPECT_EQ(animator.CurrentState(), "");
    Run(0.25f);
    EXPECT_EQ(animator.CurrentState(), c.first);
    EXPECT_NEAR(animator.StateTime(), 0.25, 1e-4);
    animator.Play("Swing");
    EXPECT_EQ(animator.CurrentState(), "Swing");
    // Play takes effect at once: name and time have changed with no tick in between.
    EXPECT_EQ(animator.StateTime(), 0.0);
    Run(0.25f);
    EXPECT_LT(AngleTo("Arm", Euler(0, 45, 0)), 0.1f);
    animator.Play("Swing");  // the same state starts over
    // A Play that did not restart would leave the clip at 0.25 + 0.5 = 0.75 s, where Swing is back
    // at 45 degrees instead of 90.
    Run(0.5f);
    EXPECT_LT(AngleTo("Arm", Euler(0, 90, 0)), 0.1f);
    scene.Destroy(rig);
  }
}

// Swing has its last key at 0.5 s of a 1 s clip, so the second half leads back to the first key:
// 0.75 s is halfway there, 45 degrees, and 1.25 s wraps to 0.25 s, 45 again. Once does not loop,
// so 3 s still reads the key at 1 s.
TEST_F(AnimatorTest, LoopsWrapAndOneShotsHoldTheirLastKey) {
  struct Case {
    const char* state;
    float seconds;
    float yaw;
  } cases[] = {
      {"Swing", 0.5f, 90}, {"Swing", 0.75f, 45}, {"Swing", 1.25f, 45}, {"Swing", 2.0f, 0},
      {"Once", 0.5f, 45},  {"Once", 1.0f, 90},   {"Once", 3.0f, 90},
  };
  Animator& animator = Spawn();
  for (const Case& c : cases) {
    animator.Play(c.state);
    Run(c.seconds);
    EXPECT_LT(AngleTo("Arm", Euler(0, c.yaw, 0)), 0.1f) << c.state << " after " << c.seconds;
  }
}

// The clip advances by real time x time scale x speed. Half a second at speed 2 reaches 1 s and 90
// degrees, at speed 0.5 it reaches 0.25 s and 22.5, and a time scale of 0 keeps it at the first
// key.
TEST_F(AnimatorTest, ClipTimeFollowsSpeedAndTheScaledClock) {
  struct Case {
    const char* speed;
    float timeScale;
    float yaw;  // of "Once" after half a second of real time
  } cases[] = {
      {"1", 1.0f, 45}, {"2", 1.0f, 90}, {"0.5", 1.0f, 22.5f}, {"1", 0.5f, 22.5f}, {"1", 0.0f, 0}};
  for (const Case& c : cases) {
    Animator& animator =
        Spawn(std::string(R"("crossFade": 0, "defaultState": "Once", "speed": )") + c.speed);
    scene.time().SetTimeScale(c.timeScale);
    Run(0.5f);
    EXPECT_LT(AngleTo("Arm", Euler(0, c.yaw, 0)), 0.1f) << c.speed << " x " << c.timeScale;
    EXPECT_EQ(animator.CurrentState(), "Once");
    scene.Destroy(rig);
  }
}

TEST_F(AnimatorTest, BonesTheCurrentStateLeavesReturnToTheirRestPose) {
  Animator& animator = Spawn();
  animator.Play("Once");
  Run(0.5f);
  EXPECT_LT(AngleTo("Arm", Euler(0, 45, 0)), 0.1f);
  // Lift has no track for the arm, so the arm must not keep the 45 degrees Once left on it.
  animator.Play("Lift");
  Run(0.5f);
  EXPECT_LT(AngleTo("Arm", Euler(0, -10, 0)), 0.1f);  // as the template placed it
  EXPECT_LT(AngleTo("Leg", Euler(30, 0, 0)), 0.1f);
  EXPECT_NEAR(Bone("Leg").LocalPosition().y, 1.0f, 1e-4f);  // a position track, halfway
}

TEST_F(AnimatorTest, ACrossFadeBlendsFromThePoseTheBonesHeld) {
  Animator& animator = Spawn(R"("crossFade": 0.2)");
  Run(0.5f);  // the first state snaps in: Swing at its peak
  EXPECT_LT(AngleTo("Arm", Euler(0, 90, 0)), 0.1f);
  animator.Play("Once");
  Run(0.1f);  // half way through the fade into Once at 0.1 s (9 degrees)
  // The fade starts from the fixed 90 degrees the arm held: (90 + 9) / 2 = 49.5. Were Swing still
  // running underneath, it would be at 72 by now and the mix would be 40.5.
  EXPECT_NEAR(Yaw("Arm"), 49.5f, 0.5f);
  Run(0.1f);
  // The 0.2 s fade is over, so this is Once alone at 0.2 s: 18 degrees.
  EXPECT_NEAR(Yaw("Arm"), 18.0f, 0.1f);
}

TEST_F(AnimatorTest, UnknownStateWarnsOncePerNameAndTheCurrentStatePlaysOn) {
  Animator& animator = Spawn();
  animator.Play("Swing");
  Run(0.25f);
  // Capturing starts after the rig has been bound and has played, so the line count below covers
  // the three Play calls only.
  LogCapture logged(scene.log());
  animator.Play("Fly");
  animator.Play("Fly");
  animator.Play("Walk");
  EXPECT_EQ(logged.Count(LogLevel::Warning, R"(Animator on /Rig: no state "Fly")"), 1);
  EXPECT_EQ(logged.Count(LogLevel::Warning, R"(Animator on /Rig: no state "Walk")"), 1);
  EXPECT_EQ(logged.Lines().size(), 2u);
  EXPECT_EQ(animator.CurrentState(), "Swing");
  Run(0.25f);
  // 0.25 s before the failed calls and 0.25 s after: a refused name does not restart the clock.
  EXPECT_NEAR(animator.StateTime(), 0.5, 1e-4);
  EXPECT_LT(AngleTo("Arm", Euler(0, 90, 0)), 0.1f);
}

TEST_F(AnimatorTest, ADisabledAnimatorLeavesTheBonesAloneAndPicksUpItsStateWhenEnabled) {
  Animator& animator = Spawn();
  animator.Play("Swing");
  Run(0.25f);
  // The unary plus turns each lambda into a plain function pointer. Two lambdas have two different
  // types, and the braced list needs a single one.
  for (auto off : {+[](Animator&a, Node&) { a.SetEnabled(false); },
                   +[](Animator&, Node&root) { root.SetActive(false); }}) {
    off(animator, *scene.Get(rig));
    EXPECT_EQ(Animation::Of(scene).AnimatorCount(), 0u);
    // Neither value is a rest pose or a clip's, so a write by the animator during the run would
    // show.
    Bone("Arm").SetLocalRotation(Euler(0, -30, 0));
    Bone("Leg").SetLocalPosition({5, 5, 5});
    animator.Play("Lift");  // while off: recorded, not sampled
    Run(0.5f);
    EXPECT_LT(AngleTo("Arm", Euler(0, -30, 0)), 1e-3f);
    EXPECT_EQ(Bone("Leg").LocalPosition(), Vec3(5, 5, 5));
    EXPECT_EQ(animator.CurrentState(), "Lift");

    animator.SetEnabled(true);
    scene.Get(rig)->SetActive(true);
    // The half second spent off does not count: Lift is at 30 degrees, not at its end of 60. The
    // arm goes back to the template's -10, not to the -30 set by hand meanwhile.
    Run(0.5f);
    EXPECT_LT(AngleTo("Leg", Euler(30, 0, 0)), 0.1f);
    EXPECT_LT(AngleTo("Arm", Euler(0, -10, 0)), 0.1f);
  }
}

TEST_F(AnimatorTest, StatesWithoutAClipOrWithATakenNameWarnWhenBound) {
  Write("odd.json", R"({"name": "Rig", "components": [{"type": "Animator", "crossFade": 0,
      "states": [{"name": "Swing", "clip": "asset:clips/swing"}, {"name": "Empty"},
                 {"name": "Swing", "clip": "asset:clips/once"}]}], "children": [{"name": "Arm"}]})");
  // Capturing begins before the rig exists, so the warnings given while its states are bound are
  // caught.
  LogCapture logged(scene.log());
  rig = Instantiate(scene, *Load("odd"));
  Run(0.25f);
  EXPECT_EQ(logged.Count(LogLevel::Warning,
                         R"(Animator on /Rig: state "Empty" has no clip (it holds the rest pose))"),
            1);
  EXPECT_EQ(logged.Count(LogLevel::Warning,
                         R"(Animator on /Rig: two states named "Swing" (the first one plays))"),
            1);
  // Tells the two Swings apart: at 0.25 s the first one's clip gives 45 degrees, the second one's
  // 22.5.
  EXPECT_LT(AngleTo("Arm", Euler(0, 45, 0)), 0.1f);
  At<Animator>(rig)->Play("Empty");
  Run(0.25f);
  // This rig gives the arm no rotation, so its rest pose is the identity.
  EXPECT_LT(AngleTo("Arm", kQuatIdentity), 0.1f);
  EXPECT_EQ(logged.Lines().size(), 2u);
}

TEST_F(AnimatorTest, TracksOfMissingBonesWarnAndTheRestStillPlays) {
  // The track without a bone comes first, so the arm moves only if skipping it does not end the
  // binding.
  Write("clips/tail.json", R"({"duration": 1, "loop": false, "tracks": [
      {"bone": "Tail", "keys": [{"time": 0, "rotation": [0, 0, 0]}]},
      {"bone": "Arm", "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 90, 0]}]}]})");
  Write("tailed.json", R"({"name": "Rig", "components": [{"type": "Animator", "crossFade": 0,
      "states": [{"name": "Wag", "clip": "asset:clips/tail"}]}], "children": [{"name": "Arm"}]})");
  LogCapture logged(scene.log());
  rig = Instantiate(scene, *Load("tailed"));
  Run(0.5f);
  EXPECT_EQ(
      logged.Count(LogLevel::Warning,
                   R"(Animator on /Rig: state "Wag": no bone "Tail" below it (track skipped))"),
      1);
  EXPECT_LT(AngleTo("Arm", Euler(0, 45, 0)), 0.1f);

  scene.Destroy(Bone("Arm").Ref());  // a bone gone mid-play is skipped
  Run(0.5f);
  // Still one after some more running: the warning is not repeated while the state plays.
  EXPECT_EQ(logged.Count(LogLevel::Warning, "Tail"), 1);
}

}  // namespace
}  // namespace ink::test
