// Routines on a real scene: a routine runs at once to its first wait and then once a frame,
// waits on the scaled clock, and ends for good, its locals destroyed, whichever way its
// component stops being live, including from inside the routine itself.
#include "platform/scene/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/services/log.h"
#include "tests/platform/scene/probe.h"
#include "tests/support/frame.h"

namespace ink::test {
namespace {

// Writes "<name>.gone" when the routine's frame is destroyed.
struct Local {
  Journal* journal;
  std::string name;
  ~Local() { journal->lines.push_back(name + ".gone"); }
};

// Writes "<name><i>" for i = 0, 1, 2, ... a frame apart; `during` runs after each line.
Routine Count(Journal* journal, std::string name, std::function<void(int)> during = nullptr) {
  Local local{journal, name};
  for (int i = 0;; ++i) {
    journal->lines.push_back(name + std::to_string(i));
    if (during) during(i);
    co_await NextFrame();
  }
}

Routine Twice(Journal* journal) {
  journal->lines.push_back("a");
  co_await NextFrame();
  journal->lines.push_back("b");
}

Routine Waits(Journal* journal, float seconds) {
  co_await WaitSeconds(seconds);
  journal->lines.push_back("waited");
}

// A component on a node under a parent, for the cases to stop in their own ways.
struct Rig : SceneFixture {
  Rig() {
    parent = scene.CreateNode("Parent");
    node = scene.CreateNode("Node", parent);
    owner = &AddProbe(node, "owner");
    journal.Take();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }

  NodeRef parent, node;
  Probe* owner = nullptr;
};

class RoutineTest : public ::testing::Test, public Rig {};

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenOnceAFrameAfterUpdate) {
  owner->StartRoutine(Count(&journal, "r"));
  EXPECT_EQ(journal.Take(), "r0");
  scene.Tick(kFrame);
  EXPECT_EQ(journal.Take(), "owner.start owner.update r1 owner.late");
  Frames(2);
  EXPECT_EQ(journal.Take(), "owner.update r2 owner.late owner.update r3 owner.late");
  EXPECT_EQ(owner->RoutineCount(), 1u);
}

TEST_F(RoutineTest, StartedInUpdateWaitsForTheNextFrame) {
  owner->onUpdate = [&](Probe& p) {
    if (p.RoutineCount() == 0) p.StartRoutine(Twice(&journal));
  };
  scene.Tick(kFrame);
  EXPECT_EQ(journal.Take(), "owner.start owner.update a owner.late");
  scene.Tick(kFrame);
  // Done: dropped, so the next Update starts it again.
  EXPECT_EQ(journal.Take(), "owner.update b owner.late");
  EXPECT_EQ(owner->RoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitsOnTheScaledClock) {
  owner->StartRoutine(Waits(&journal, 0.1f));
  owner->journal = nullptr;
  Frames(5);  // 0.083 s
  EXPECT_EQ(journal.Take(), "");
  scene.time().SetTimeScale(0.0f);
  Frames(30);
  EXPECT_EQ(journal.Take(), "");
  scene.time().SetTimeScale(1.0f);
  Frames(1);
  EXPECT_EQ(journal.Take(), "waited");
  EXPECT_EQ(owner->RoutineCount(), 0u);
}

// Each way a component stops being live ends its routine there, for good: it is not resumed
// in the frames after, nor when the component is live again.
TEST_F(RoutineTest, EndsWhenItsComponentStopsBeingLive) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> stop;
    std::function<void(Rig&)> restore;
  };
  const Case cases[] = {
      {"disabled", [](Rig& t) { t.owner->SetEnabled(false); },
       [](Rig& t) { t.owner->SetEnabled(true); }},
      {"node inactive", [](Rig& t) { t.scene.Get(t.node)->SetActive(false); },
       [](Rig& t) { t.scene.Get(t.node)->SetActive(true); }},
      {"parent inactive", [](Rig& t) { t.scene.Get(t.parent)->SetActive(false); },
       [](Rig& t) { t.scene.Get(t.parent)->SetActive(true); }},
      {"stopped", [](Rig& t) { t.owner->StopRoutines(); }, nullptr},
      {"node destroyed", [](Rig& t) { t.scene.Destroy(t.node); }, nullptr},
      {"component destroyed", [](Rig& t) { t.scene.DestroyComponent(t.owner->Handle()); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig t;
    t.owner->journal = nullptr;
    t.owner->StartRoutine(Count(&t.journal, "r"));
    t.Frames(2);
    EXPECT_EQ(t.journal.Take(), "r0 r1 r2");
    c.stop(t);
    EXPECT_EQ(t.journal.Take(), "r.gone");
    EXPECT_EQ(t.owner->RoutineCount(), 0u);
    if (c.restore) c.restore(t);
    t.Frames(3);
    EXPECT_EQ(t.journal.Take(), "");
  }
}

// A routine that takes its own component out of the frame finishes the step it is in (its
// frame cannot go under it) and is never resumed; one that destroys its own node, the same.
TEST_F(RoutineTest, EndsWhenItStopsItsOwnComponent) {
  const std::function<void(Rig&)> stops[] = {
      [](Rig& t) { t.owner->SetEnabled(false); },
      [](Rig& t) { t.scene.Get(t.node)->SetActive(false); },
      [](Rig& t) { t.scene.Destroy(t.node); },
      [](Rig& t) { t.scene.DestroyComponent(t.owner->Handle()); },
  };
  for (size_t i = 0; i < std::size(stops); ++i) {
    SCOPED_TRACE(i);
    Rig t;
    t.owner->journal = nullptr;
    t.owner->StartRoutine(Count(&t.journal, "r", [&](int step) {
      if (step == 1) stops[i](t);
    }));
    ComponentRef owner = t.owner->Handle();
    t.Frames(3);
    EXPECT_EQ(t.journal.Take(), "r0 r1 r.gone");
    // The destroyed ones are gone by now; the others still stand, without a routine.
    if (Component* c = t.scene.GetComponent(owner)) {
      EXPECT_EQ(c->RoutineCount(), 0u);
    }
  }
}

TEST_F(RoutineTest, SeveralRunInTheOrderTheyStarted) {
  owner->journal = nullptr;
  Probe& other = AddProbe(scene.CreateNode("Other"), "other");
  other.journal = nullptr;
  journal.Take();
  owner->StartRoutine(Count(&journal, "a"));
  other.StartRoutine(Count(&journal, "c"));
  owner->StartRoutine(Count(&journal, "b"));
  scene.Tick(kFrame);
  EXPECT_EQ(journal.Take(), "a0 c0 b0 a1 b1 c1");
  other.SetEnabled(false);
  scene.Tick(kFrame);
  EXPECT_EQ(journal.Take(), "c.gone a2 b2");
}

TEST_F(RoutineTest, ComponentThatIsNotLiveRunsNothing) {
  LogCapture capture(scene.log());
  owner->SetEnabled(false);
  journal.Take();
  owner->StartRoutine(Count(&journal, "r"));
  Frames(2);
  EXPECT_EQ(journal.Take(), "");
  EXPECT_EQ(owner->RoutineCount(), 0u);
  EXPECT_EQ(capture.Count(LogLevel::Error, "not live"), 1);
}

}  // namespace
}  // namespace ink::test
