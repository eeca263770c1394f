// The component lifecycle as the scene drives it: exactly one OnEnable/OnDisable per change
// of liveness, Start once before the first Update, and destruction deferred to the end of
// the frame with OnDisable then OnDestroy.
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services/log.h"
#include "probe.h"

namespace ink {
namespace {

using test::Probe;

class SceneTest : public ::testing::Test, public test::SceneFixture {
 protected:
  Node& N(NodeRef ref) { return *scene.Get(ref); }
};

// root > mid > leaf with a probe on each, plus a spare inactive node; each step's calls are
// checked against what the step should change and nothing else.
TEST_F(SceneTest, ActivationCallsOneEnableOrDisablePerChange) {
  NodeRef root = scene.CreateNode("root");
  NodeRef mid = scene.CreateNode("mid", root);
  NodeRef leaf = scene.CreateNode("leaf", mid);
  NodeRef shelf = scene.CreateNode("shelf");
  N(shelf).SetActive(false);
  AddProbe(root, "R");
  AddProbe(mid, "M");
  Probe& l = AddProbe(leaf, "L");
  EXPECT_EQ(journal.Take(), "R.awake R.enable M.awake M.enable L.awake L.enable");

  struct Step {
    const char* name;
    std::function<void()> act;
    const char* expected;
  };
  const Step steps[] = {
      {"parent off", [&] { N(root).SetActive(false); }, "R.disable M.disable L.disable"},
      {"parent off again", [&] { N(root).SetActive(false); }, ""},
      {"child off under an inactive parent", [&] { N(mid).SetActive(false); }, ""},
      {"parent on, child still off", [&] { N(root).SetActive(true); }, "R.enable"},
      {"child on", [&] { N(mid).SetActive(true); }, "M.enable L.enable"},
      {"component disabled", [&] { l.SetEnabled(false); }, "L.disable"},
      {"node off over a disabled component", [&] { N(mid).SetActive(false); }, "M.disable"},
      {"node on over a disabled component", [&] { N(mid).SetActive(true); }, "M.enable"},
      {"component enabled", [&] { l.SetEnabled(true); }, "L.enable"},
      {"component enabled again", [&] { l.SetEnabled(true); }, ""},
      {"moved under an inactive node", [&] { N(leaf).SetParent(shelf); }, "L.disable"},
      {"disabled while inactive", [&] { l.SetEnabled(false); }, ""},
      {"enabled while inactive", [&] { l.SetEnabled(true); }, ""},
      {"moved back", [&] { N(leaf).SetParent(mid); }, "L.enable"},
      {"subtree moved under an inactive node", [&] { N(mid).SetParent(shelf); },
       "M.disable L.disable"},
      {"the inactive node turned on", [&] { N(shelf).SetActive(true); }, "M.enable L.enable"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(journal.Take(), step.expected) << step.name;
  }
  EXPECT_TRUE(l.IsLive());
}

TEST_F(SceneTest, ComponentOnAnInactiveNodeAwakesButIsNotEnabled) {
  NodeRef parent = scene.CreateNode("parent");
  N(parent).SetActive(false);
  NodeRef child = scene.CreateNode("child", parent);
  EXPECT_FALSE(N(child).ActiveInHierarchy());
  EXPECT_TRUE(N(child).ActiveSelf());
  Probe& p = AddProbe(child, "P");
  EXPECT_EQ(journal.Take(), "P.awake");
  EXPECT_FALSE(p.IsLive());
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "");
  N(parent).SetActive(true);
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "P.enable P.start P.update P.late");
}

TEST_F(SceneTest, AttachedComponentsAwakeAsABatchBeforeAnyEnable) {
  NodeRef node = scene.CreateNode("n");
  std::vector<Component*> batch;
  for (const char* label : {"A", "B"}) {
    auto probe = std::make_unique<Probe>();
    probe->label = label;
    probe->journal = &journal;
    batch.push_back(&scene.AttachComponent(node, std::move(probe)));
  }
  static_cast<Probe*>(batch[1])->SetEnabled(false);  // a field set before Awake
  EXPECT_EQ(journal.Take(), "");
  scene.AwakeComponents(batch);
  EXPECT_EQ(journal.Take(), "A.awake B.awake A.enable");
  scene.AwakeComponents(batch);  // Awake runs once
  EXPECT_EQ(journal.Take(), "");
}

// B's Awake turns on the inactive panel holding A (awoken before it) and D (after it); C's
// Awake toggles its own node. Nobody may see OnEnable before D has had Awake.
TEST_F(SceneTest, AwakeThatActivatesMembersOfItsBatchStillEnablesAfterAllAwakes) {
  NodeRef panel = scene.CreateNode("panel");
  N(panel).SetActive(false);
  NodeRef other = scene.CreateNode("other");
  std::vector<Component*> batch;
  auto attach = [&](NodeRef node, const char* label, std::function<void(Probe&)> onAwake) {
    auto probe = std::make_unique<Probe>();
    probe->label = label;
    probe->journal = &journal;
    probe->onAwake = std::move(onAwake);
    batch.push_back(&scene.AttachComponent(node, std::move(probe)));
  };
  attach(panel, "A", nullptr);
  attach(other, "B", [&](Probe&) { N(panel).SetActive(true); });
  attach(other, "C", [&](Probe&) {
    N(other).SetActive(false);
    N(other).SetActive(true);
  });
  attach(panel, "D", nullptr);
  scene.AwakeComponents(batch);
  EXPECT_EQ(journal.Take(), "A.awake B.awake C.awake D.awake A.enable B.enable C.enable D.enable");
  for (Component* c : batch) EXPECT_TRUE(c->IsLive());
}

TEST_F(SceneTest, CallbacksThatChangeActivationStayPaired) {
  NodeRef root = scene.CreateNode("root");
  NodeRef child = scene.CreateNode("child", root);
  Probe& r = AddProbe(root, "R");
  Probe& c = AddProbe(child, "C", [&](Probe& p) {
    p.onDisable = [this, root](Probe&) { N(root).SetActive(true); };
  });
  journal.Take();
  N(root).SetActive(false);
  EXPECT_EQ(journal.Take(), "R.disable C.disable R.enable C.enable");
  EXPECT_TRUE(N(root).ActiveSelf());
  EXPECT_TRUE(r.IsLive());
  EXPECT_TRUE(c.IsLive());
}

TEST_F(SceneTest, StartRunsOnceJustBeforeTheFirstUpdate) {
  NodeRef a = scene.CreateNode("a");
  NodeRef b = scene.CreateNode("b");
  AddProbe(a, "A", [&](Probe& p) {
    p.onUpdate = [&](Probe&) {
      if (scene.time().FrameCount() == 1) AddProbe(b, "B");
    };
  });
  journal.Take();
  scene.Tick(0.02f);
  // B went live during Update: no Update or LateUpdate before its Start next frame.
  EXPECT_EQ(journal.Take(), "A.start A.update B.awake B.enable A.late");
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "B.start A.update B.update A.late B.late");
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "A.update B.update A.late B.late");
}

TEST_F(SceneTest, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
  Probe& p = AddProbe(scene.CreateNode("n"), "P");
  p.SetEnabled(false);
  journal.Take();
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "");
  p.SetEnabled(true);
  scene.Tick(0.02f);
  p.SetEnabled(false);
  p.SetEnabled(true);
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "P.enable P.start P.update P.late P.disable P.enable P.update P.late");
}

// B turns A off and on again in its Update, which moves A to the end of the live list: A
// must neither run twice (frame 1, already updated) nor be skipped (frame 2, not yet).
TEST_F(SceneTest, ToggledDuringUpdateRunsOncePerFrame) {
  Probe& a = AddProbe(scene.CreateNode("a"), "A");
  AddProbe(scene.CreateNode("b"), "B", [&](Probe& p) {
    p.onUpdate = [&](Probe&) {
      a.SetEnabled(false);
      a.SetEnabled(true);
    };
  });
  journal.Take();
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "A.start B.start A.update B.update A.disable A.enable B.late A.late");
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "B.update A.disable A.enable A.update B.late A.late");
}

TEST_F(SceneTest, DestroyDuringTickWaitsForTheEndOfTheFrame) {
  NodeRef victim = scene.CreateNode("victim");
  NodeRef child = scene.CreateNode("child", victim);
  AddProbe(child, "V");
  bool validInFrame = false, markedInFrame = false;
  AddProbe(scene.CreateNode("killer"), "K", [&](Probe& p) {
    p.onUpdate = [&](Probe&) {
      scene.Destroy(victim);
      validInFrame = scene.IsAlive(child);
      markedInFrame = scene.Get(child)->IsBeingDestroyed();
    };
  });
  journal.Take();
  scene.Tick(0.02f);
  EXPECT_TRUE(validInFrame);
  EXPECT_TRUE(markedInFrame);
  EXPECT_EQ(journal.Take(), "V.start K.start V.update K.update V.late K.late V.disable V.destroy");
  EXPECT_FALSE(scene.IsAlive(victim));
  EXPECT_FALSE(scene.IsAlive(child));
}

// Destroy from OnDestroy, inside and outside a frame: the second tree goes too.
TEST_F(SceneTest, DestroyFromOnDestroyIsHonoured) {
  for (bool inTick : {false, true}) {
    NodeRef first = scene.CreateNode("first");
    NodeRef second = scene.CreateNode("second");
    AddProbe(second, "S");
    AddProbe(first, "F", [&](Probe& p) {
      p.onDestroy = [&](Probe&) { scene.Destroy(second); };
      if (inTick) p.onUpdate = [&](Probe&) { scene.Destroy(first); };
    });
    journal.Take();
    if (inTick) {
      scene.Tick(0.02f);
    } else {
      scene.Destroy(first);
    }
    std::string calls = journal.Take();
    EXPECT_NE(calls.find("F.disable F.destroy S.disable S.destroy"), std::string::npos)
        << (inTick ? "in a frame: " : "outside a frame: ") << calls;
    EXPECT_FALSE(scene.IsAlive(first));
    EXPECT_FALSE(scene.IsAlive(second));
    EXPECT_EQ(scene.NodeCount(), 0u);
  }
}

TEST_F(SceneTest, DestroyFromAnEnableCallbackWaitsForTheCallToReturn) {
  NodeRef node = scene.CreateNode("n");
  NodeRef other = scene.CreateNode("other");
  AddProbe(other, "O");
  AddProbe(node, "P", [&](Probe& p) {
    p.onEnable = [&](Probe&) {
      scene.Destroy(other);
      EXPECT_TRUE(scene.IsAlive(other));
    };
  });
  EXPECT_FALSE(scene.IsAlive(other));
  EXPECT_EQ(journal.Take(), "O.awake O.enable P.awake P.enable O.disable O.destroy");
}

// A component that destroys its own node as it comes in: outside a frame the node goes as
// AddComponent returns, but the reference it hands back stays readable until the next Tick.
TEST_F(SceneTest, ComponentThatDestroysItsNodeOnArrivalIsReadableUntilTheNextTick) {
  struct Counted : Probe {
    bool* freed = nullptr;
    ~Counted() override { *freed = true; }
  };
  for (bool inAwake : {true, false}) {
    NodeRef node = scene.CreateNode("n");
    bool freed = false;
    Counted& c = scene.AddComponent<Counted>(node, [&](Counted& p) {
      p.label = "P";
      p.journal = &journal;
      p.freed = &freed;
      (inAwake ? p.onAwake : p.onEnable) = [&](Probe&) { scene.Destroy(node); };
    });
    const char* when = inAwake ? "from Awake" : "from OnEnable";
    EXPECT_FALSE(scene.IsAlive(node)) << when;
    EXPECT_EQ(scene.Get(Scene::RefTo(c)), nullptr) << when;
    EXPECT_EQ(c.label, "P") << when;
    EXPECT_FALSE(c.IsLive()) << when;
    EXPECT_EQ(c.node().Name(), "n") << when;
    {
      // Readable, not usable: the dead node cannot be hung back into the scene.
      NodeRef keeper = scene.CreateNode("keeper");
      LogCapture capture(scene.log());
      c.node().SetParent(keeper);
      EXPECT_EQ(capture.Count(LogLevel::Error, "SetParent(\"n\")"), 1) << when;
      EXPECT_TRUE(scene.Get(keeper)->Children().empty()) << when;
      scene.Destroy(keeper);
    }
    EXPECT_FALSE(freed) << when;
    EXPECT_EQ(journal.Take(), "P.awake P.enable P.disable P.destroy") << when;
    scene.Tick(0.02f);
    EXPECT_TRUE(freed) << when;
  }
}

TEST_F(SceneTest, InactiveNodeIsDestroyedWithoutDisable) {
  NodeRef node = scene.CreateNode("n");
  AddProbe(node, "P");
  N(node).SetActive(false);
  journal.Take();
  scene.Destroy(node);
  EXPECT_EQ(journal.Take(), "P.destroy");
}

TEST_F(SceneTest, ReparentingOutOfADyingTreeSavesTheNode) {
  NodeRef doomed = scene.CreateNode("doomed");
  NodeRef rescued = scene.CreateNode("rescued", doomed);
  AddProbe(scene.CreateNode("driver"), "D", [&](Probe& p) {
    p.onUpdate = [&](Probe&) {
      scene.Destroy(doomed);
      EXPECT_TRUE(scene.Get(rescued)->IsBeingDestroyed());
      scene.Get(rescued)->SetParent({});
      EXPECT_FALSE(scene.Get(rescued)->IsBeingDestroyed());
    };
  });
  scene.Tick(0.02f);
  EXPECT_FALSE(scene.IsAlive(doomed));
  EXPECT_TRUE(scene.IsAlive(rescued));
}

// Unless it was asked for itself as well: then moving it out does not cancel that.
TEST_F(SceneTest, DestroyAskedForANodeAlreadyDoomedByItsParentIsKept) {
  NodeRef doomed = scene.CreateNode("doomed");
  NodeRef child = scene.CreateNode("child", doomed);
  AddProbe(scene.CreateNode("driver"), "D", [&](Probe& p) {
    p.onUpdate = [&](Probe&) {
      scene.Destroy(doomed);
      scene.Destroy(child);
      scene.Get(child)->SetParent({});
      EXPECT_TRUE(scene.Get(child)->IsBeingDestroyed());
    };
  });
  scene.Tick(0.02f);
  EXPECT_FALSE(scene.IsAlive(doomed));
  EXPECT_FALSE(scene.IsAlive(child));
}

// Once the tree is being torn down its components have had OnDestroy; an OnDestroy that
// moves a child out must not leave that child alive with dead components on it.
TEST_F(SceneTest, MovingANodeOutOfATreeBeingTornDownIsRefused) {
  for (bool inTick : {false, true}) {
    NodeRef parent = scene.CreateNode("parent");
    NodeRef child = scene.CreateNode("child", parent);
    NodeRef keeper = scene.CreateNode("keeper");
    AddProbe(child, "C");
    AddProbe(parent, "P", [&](Probe& p) {
      p.onDestroy = [&](Probe&) { scene.Get(child)->SetParent(keeper); };
      if (inTick) p.onUpdate = [&](Probe&) { scene.Destroy(parent); };
    });
    journal.Take();
    LogCapture capture(scene.log());
    if (inTick) {
      scene.Tick(0.02f);
    } else {
      scene.Destroy(parent);
    }
    const char* when = inTick ? "in a frame" : "outside a frame";
    EXPECT_EQ(capture.Count(LogLevel::Error, "SetParent(\"child\")"), 1) << when;
    EXPECT_FALSE(scene.IsAlive(child)) << when;
    EXPECT_TRUE(scene.Get(keeper)->Children().empty()) << when;
    std::string calls = journal.Take();
    EXPECT_NE(calls.find("P.disable P.destroy C.disable C.destroy"), std::string::npos)
        << when << ": " << calls;
    scene.Destroy(keeper);
    EXPECT_EQ(scene.NodeCount(), 0u) << when;
  }
}

TEST(SceneTeardownTest, SceneDestructionDisablesAndDestroysEveryComponent) {
  test::Journal journal;
  {
    Scene scene(test::QuietOptions());
    for (const char* label : {"A", "B"}) {
      scene.AddComponent<Probe>(scene.CreateNode(label), [&](Probe& p) {
        p.label = label;
        p.journal = &journal;
      });
    }
    scene.Get(scene.Find("B"))->SetActive(false);
    journal.Take();
  }
  EXPECT_EQ(journal.Take(), "A.disable A.destroy B.destroy");
}

TEST_F(SceneTest, AttachingToADestroyedNodeIsLoggedAndInert) {
  NodeRef node = scene.CreateNode("n");
  scene.Destroy(node);
  LogCapture capture(scene.log());
  Probe& p = AddProbe(node, "P");
  EXPECT_EQ(capture.Count(LogLevel::Error, "AttachComponent(Probe)"), 1);
  EXPECT_FALSE(p.IsLive());
  EXPECT_TRUE(p.Handle().IsNull());
  EXPECT_EQ(journal.Take(), "");
}

// One component off its node: out of the frame at once, OnDestroy and its handle gone at the
// end of the frame; its node and the node's other components stay. Asked for in Awake, it
// never goes live at all.
TEST_F(SceneTest, DestroyComponentTakesOneComponentOffItsNode) {
  NodeRef node = scene.CreateNode("n");
  Probe& a = AddProbe(node, "A");
  AddProbe(node, "B");
  scene.Tick(0.02f);
  journal.Take();
  a.onUpdate = [&](Probe& self) { scene.DestroyComponent(self.Handle()); };
  ComponentRef ref = a.Handle();
  scene.Tick(0.02f);
  EXPECT_EQ(journal.Take(), "A.update A.disable B.update B.late A.destroy");
  EXPECT_EQ(scene.GetComponent(ref), nullptr);
  ASSERT_EQ(N(node).Components().size(), 1u);
  EXPECT_EQ(N(node).GetComponent<Probe>()->label, "B");

  Probe& c = AddProbe(node, "C", [&](Probe& p) {
    p.onAwake = [&](Probe& self) { scene.DestroyComponent(self.Handle()); };
  });
  EXPECT_EQ(journal.Take(), "C.awake C.destroy");
  EXPECT_TRUE(scene.GetComponent(c.Handle()) == nullptr);
  scene.Destroy(node);
  EXPECT_EQ(journal.Take(), "B.disable B.destroy");
}

}  // namespace
}  // namespace ink
