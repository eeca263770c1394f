// The authors' routine tool on a real scene: its log lines come in order with a frame after
// "ew0" and after "ew2", over and over, until it is disabled or destroyed; it leaves its
// parent when started and goes back under `tr` on Des, keeping its place in the world.
#include "game/camera/test_routine.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

class TestRoutineTest : public GameFixture {
 protected:
  TestRoutineTest() {
    home = scene.CreateNode("Home");
    scene.Get(home)->SetPosition({1.0f, 2.0f, 3.0f});
    node = scene.CreateNode("Routine", home);
    scene.Get(node)->SetLocalPosition({0.0f, 0.0f, 1.0f});
    routine = &scene.AddComponent<TestRoutine>(node, [&](TestRoutine& r) { r.tr = home; });
  }
  // The lines logged since the last call, space-separated.
  std::string Lines() {
    std::string out;
    for (const LogLine& line : capture.Lines()) out += (out.empty() ? "" : " ") + line.text;
    capture.Clear();
    return out;
  }

  LogCapture capture{scene.log()};
  NodeRef home, node;
  TestRoutine* routine = nullptr;
};

TEST_F(TestRoutineTest, LogsItsLinesWithAFrameBetweenTheStepsUntilDisabled) {
  routine->StartCorout();
  EXPECT_TRUE(scene.Get(node)->Parent().IsNull());
  EXPECT_EQ(scene.Get(node)->Position(), Vec3(1.0f, 2.0f, 4.0f));
  EXPECT_EQ(Lines(), "ew0");
  const char* frames[] = {"ew1 ew2", "ew3 ew0", "ew1 ew2", "ew3 ew0"};
  for (const char* lines : frames) {
    scene.Tick(kFrame);
    EXPECT_EQ(Lines(), lines);
  }
  routine->Des();
  EXPECT_EQ(Lines(), "diactivated");
  EXPECT_EQ(scene.Get(node)->Parent(), home);
  EXPECT_EQ(scene.Get(node)->Position(), Vec3(1.0f, 2.0f, 4.0f));
  scene.Tick(kFrame);
  EXPECT_EQ(Lines(), "ew1 ew2");  // Des does not stop it
  routine->SetEnabled(false);
  Run(0.1f);
  EXPECT_EQ(Lines(), "");
}

// Through the event lists content gives it, then gone with its node.
TEST_F(TestRoutineTest, StartsByNameAndEndsWithItsNode) {
  ASSERT_NE(routine->FindAction("StartCorout"), nullptr);
  ASSERT_NE(routine->FindAction("Des"), nullptr);
  routine->FindAction("StartCorout")->run(*routine, 0);
  scene.Tick(kFrame);
  EXPECT_EQ(Lines(), "ew0 ew1 ew2");
  scene.Destroy(node);
  Run(0.1f);
  EXPECT_EQ(Lines(), "");
}

}  // namespace
}  // namespace ink::test
