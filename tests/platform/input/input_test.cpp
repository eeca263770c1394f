// The primary pointer as a frame sees it, from pushed events, a script source and SDL finger
// events built by hand (no window needed).
#include "platform/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/pointer_script.h"
#include "platform/input/sdl_pointer.h"
#include "platform/render/screen.h"
#include "tests/support/frame.h"
#include "tests/support/quiet.h"

namespace ink {

using test::Quiet;

namespace {

using test::kFrame;

// "P" pressed, "H" held, "R" released, "-" none, one letter a flag that is set.
std::string Flags(const Input& input) {
  // The letters have a fixed order, so the first frame of a press reads "PH" and a tap that begins
  // and ends within one frame reads "PR".
  std::string out;
  if (input.Pressed()) out += 'P';
  if (input.Held()) out += 'H';
  if (input.Released()) out += 'R';
  return out.empty() ? "-" : out;
}

class InputTest : public ::testing::Test {
 protected:
  Input& input() { return Input::Of(scene); }
  // Ticks `frames` frames and returns the flags of each, space-separated.
  std::string Run(int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i) {
      // Pushed events wait in the queue until a tick, so the flags are read after it and describe
      // the frame just ticked.
      scene.Tick(kFrame);
      if (!out.empty()) out += ' ';
      out += Flags(input());
    }
    return out;
  }

  Scene scene{Quiet()};
};

TEST_F(InputTest, PressedAndReleasedLastOneFrameHeldLastsThePress) {
  input().Push({PointerPhase::Down, {10, 20}});
  EXPECT_EQ(Run(2), "PH H");
  EXPECT_EQ(input().Position(), Vec2(10, 20));
  input().Push({PointerPhase::Move, {30, 40}});
  EXPECT_EQ(Run(1), "H");
  EXPECT_EQ(input().Position(), Vec2(30, 40));
  input().Push({PointerPhase::Up, {35, 45}});
  // The release lasts one frame, and the position stays where the pointer was lifted.
  EXPECT_EQ(Run(2), "R -");
  EXPECT_EQ(input().Position(), Vec2(35, 45));
}

TEST_F(InputTest, ATapWithinOneFrameIsPressedAndReleasedThatFrame) {
  input().Push({PointerPhase::Down, {1, 1}});
  input().Push({PointerPhase::Up, {2, 2}});
  // There is no "H", since the pointer is already up when the frame's events have been applied,
  // yet neither the press nor the release is lost.
  EXPECT_EQ(Run(2), "PR -");
  EXPECT_EQ(input().Position(), Vec2(2, 2));
}

TEST_F(InputTest, EventsThatDoNotFitThePointersStateAreEvenedOut) {
  input().Push({PointerPhase::Up, {5, 5}});  // never went down: dropped
  scene.Tick(kFrame);
  EXPECT_TRUE(input().FrameEvents().empty());
  EXPECT_EQ(input().Position(), Vec2(0, 0));

  input().Push({PointerPhase::Down, {1, 1}});
  input().Push({PointerPhase::Down, {2, 2}});  // already down: a move
  scene.Tick(kFrame);
  // Both events are kept, but the second is turned into a move, so one press cannot begin twice.
  ASSERT_EQ(input().FrameEvents().size(), 2u);
  EXPECT_EQ(input().FrameEvents()[1], (PointerEvent{PointerPhase::Move, {2, 2}}));
}

TEST_F(InputTest, ScriptSourceReleasesEachEventWhenItsTimeComes) {
  // The move and the up share the time 0.10, so both fall due in frame 6, which shows only the
  // release.
  auto script = ParsePointerScript(R"({"events": [
      {"t": 0.05, "type": "down", "x": 270, "y": 480},
      {"t": 0.10, "type": "move", "x": 280, "y": 480},
      {"t": 0.10, "type": "up", "x": 280, "y": 480},
      {"t": 0.20, "type": "down", "x": 10, "y": 10},
      {"t": 0.25, "type": "up", "x": 10, "y": 10}]})",
                                   "tap.json");
  ASSERT_TRUE(script.Ok()) << script.Error();
  input().SetSource(std::make_unique<ScriptPointerSource>(std::move(script.Value())));
  // Frame k's clock reads k/60 s: 0.05 s is frame 3, 0.1 s frame 6, 0.2 s frame 12 and
  // 0.25 s frame 15, a round time due on its frame despite float sums.
  EXPECT_EQ(Run(16), "- - PH H H R - - - - - PH H H R -");
  EXPECT_EQ(input().Position(), Vec2(10, 10));
  // The cast relies on the source still being the one set above. It is finished because the last
  // event, at 0.25 s, came out in frame 15 of the 16.
  EXPECT_TRUE(static_cast<ScriptPointerSource*>(input().Source())->Finished());
}

TEST_F(InputTest, ScriptTimeIsRealTimeSoSlowMotionDoesNotSlowTheFinger) {
  auto script = ParsePointerScript(R"({"events": [{"t": 0.1, "type": "down", "x": 1, "y": 1}]})",
                                   "slow.json");
  ASSERT_TRUE(script.Ok()) << script.Error();
  input().SetSource(std::make_unique<ScriptPointerSource>(std::move(script.Value())));
  // At a tenth of the speed, six frames advance the scaled time by only 0.01 s. The press due at
  // 0.1 s still arrives in frame 6, as the script follows unscaled time.
  scene.time().SetTimeScale(0.1f);
  EXPECT_EQ(Run(6), "- - - - - PH");
}

// SDL gives finger positions as fractions of the window, from 0 to 1, with y running down from the
// top. The default ids make repeated calls describe the same finger on the same device.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 1, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

std::string Describe(const std::optional<PointerEvent>& e) {
  if (!e) return "none";
  // Indexed by the phase's numeric value, so the words must keep the order of the PointerPhase
  // enumerators.
  const char* phase[] = {"down", "move", "up"};
  return std::string(phase[int(e->phase)]) + " " + std::to_string(int(e->position.x)) + "," +
         std::to_string(int(e->position.y));
}

TEST(SdlPointer, FirstFingerBecomesThePointerInWindowPixelsFromTheBottomLeft) {
  SdlPointer sdl;
  struct Step {
    SDL_Event event;
    const char* expected;
  };
  // The steps share one SdlPointer and depend on their order, since it remembers which finger it
  // follows. In the first, x is 0.25 * 540 = 135, and y is flipped to (1 - 0.25) * 960 = 720.
  const Step steps[] = {
      {Finger(SDL_FINGERDOWN, 0.25f, 0.25f), "down 135,720"},
      {Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2), "none"},  // a second finger is ignored
      {Finger(SDL_FINGERMOTION, 0.5f, 0.9f, 2), "none"},
      {Finger(SDL_FINGERMOTION, 0.5f, 1.0f), "move 270,0"},
      {Finger(SDL_FINGERMOTION, 1.5f, -0.5f), "move 540,960"},  // clamped to the window
      {Finger(SDL_FINGERUP, 0.9f, 0.9f, 2), "none"},
      {Finger(SDL_FINGERUP, 0.0f, 0.5f), "up 0,480"},
      {Finger(SDL_FINGERMOTION, 0.5f, 0.5f), "none"},              // after the up, no pointer
      {Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 2, 9), "down 270,480"},  // any finger, any device
      {Finger(SDL_FINGERUP, 0.5f, 0.5f, 2, 7), "none"},            // same finger id, another device
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Describe(sdl.Translate(step.event, 540, 960)), step.expected);
  }
}

TEST(SdlPointer, MouseEventsAreLeftToTheTouchEmulationAndFocusLossLiftsThePointer) {
  SdlPointer sdl;
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  // A mouse button alone gives no pointer event; with touch emulation the same click also arrives
  // as a finger, and taking both would report it twice.
  EXPECT_EQ(Describe(sdl.Translate(mouse, 540, 960)), "none");

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_EQ(Describe(sdl.Translate(focus, 540, 960)), "none");  // nothing held
  sdl.Translate(Finger(SDL_FINGERDOWN, 0.5f, 0.5f), 540, 960);
  // The focus event carries no position, so the up is reported where the finger last was: 0.5 *
  // 540 = 270 and (1 - 0.5) * 960 = 480.
  EXPECT_EQ(Describe(sdl.Translate(focus, 540, 960)), "up 270,480");
  // The finger's own up comes after the pointer was lifted and must not release it a second time.
  EXPECT_EQ(Describe(sdl.Translate(Finger(SDL_FINGERUP, 0.5f, 0.5f), 540, 960)), "none");
}

TEST(SdlPointer, FeedQueuesOnTheScenesInputAtItsScreenSize) {
  Scene scene(Quiet());
  Screen::Of(scene).width = 1080;
  Screen::Of(scene).height = 1920;
  SdlPointer sdl;
  // Unlike Translate, Feed is given no window size: it takes it from the scene's Screen and queues
  // the event, which shows after the next tick. Here y is (1 - 0.25) * 1920 = 1440.
  sdl.Feed(Finger(SDL_FINGERDOWN, 0.5f, 0.25f), scene);
  scene.Tick(kFrame);
  EXPECT_TRUE(Input::Of(scene).Pressed());
  EXPECT_EQ(Input::Of(scene).Position(), Vec2(540, 1440));
}

}  // namespace
}  // namespace ink
