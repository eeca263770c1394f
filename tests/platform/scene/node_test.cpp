// Nodes: handles that read absent once destroyed, world placement through rotated and scaled
// parents, re-parenting with and without keeping the world placement, and lookups by name.
#include "platform/scene/node.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/scene.h"
#include "platform/services/log.h"
#include "probe.h"

namespace ink {
namespace {

using test::SceneFixture;

// Drives nodes through a scene: the tests create them by handle, fetch them with scene.Get and
// check their links, transforms, lookups or layer. Several placement tests share one arrangement,
// a turned and scaled parent and a child that starts as a root, and differ in how the child is
// then attached or moved. Fetched Node references are held while more nodes are created, so the
// tests rely on a node staying at its address.
constexpr float kNodeTolerance = 1e-4f;

void ExpectNodeNear(Vec3 actual, Vec3 expected, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, kNodeTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kNodeTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kNodeTolerance) << what;
}

class NodeTest : public ::testing::Test, public SceneFixture {};

TEST_F(NodeTest, DestroyedReferencesReadAbsentAlsoAfterTheSlotIsReused) {
  NodeRef root = scene.CreateNode("root");
  NodeRef child = scene.CreateNode("child", root);
  Ref<test::Probe> probe = Scene::RefTo(AddProbe(child, "P"));
  ComponentRef untyped = probe.Untyped();
  ASSERT_NE(scene.Get(probe), nullptr);

  scene.Destroy(root);
  EXPECT_EQ(scene.Get(root), nullptr);
  EXPECT_EQ(scene.Get(child), nullptr);
  EXPECT_FALSE(scene.IsAlive(child));
  EXPECT_EQ(scene.Get(probe), nullptr);
  EXPECT_EQ(scene.GetComponent(untyped), nullptr);
  EXPECT_EQ(scene.NodeCount(), 0u);
  EXPECT_TRUE(scene.Roots().empty());

  // New objects take the freed slots; the old handles must still miss.
  NodeRef again = scene.CreateNode("again");
  NodeRef again2 = scene.CreateNode("again2");
  Ref<test::Probe> probe2 = Scene::RefTo(AddProbe(again2, "Q"));
  // Two node slots were freed and either may be handed out first. One probe slot was freed, so the
  // new probe must have the same index, and the old handle has to miss by something other than its
  // index.
  EXPECT_TRUE(again.index == root.index || again.index == child.index);
  EXPECT_EQ(probe2.index, probe.index);
  EXPECT_EQ(scene.Get(root), nullptr);
  EXPECT_EQ(scene.Get(child), nullptr);
  EXPECT_EQ(scene.Get(probe), nullptr);
  EXPECT_NE(scene.Get(again), nullptr);
  EXPECT_NE(scene.Get(probe2), nullptr);

  EXPECT_EQ(scene.Get(NodeRef{}), nullptr);
  EXPECT_EQ(scene.Get(NodeRef{9999, 1}), nullptr);
  EXPECT_EQ(scene.Get(Ref<test::Probe>{}), nullptr);
  scene.Destroy(root);  // a stale handle is ignored
  // A count of two shows that the stale handle did not take down a node now living in a reused
  // slot.
  EXPECT_EQ(scene.NodeCount(), 2u);
}

TEST_F(NodeTest, DestroyingASubtreeDetachesItFromItsParent) {
  NodeRef root = scene.CreateNode("root");
  NodeRef a = scene.CreateNode("a", root);
  NodeRef b = scene.CreateNode("b", root);
  scene.CreateNode("a1", a);
  scene.Destroy(a);
  ASSERT_EQ(scene.Get(root)->Children().size(), 1u);
  EXPECT_EQ(scene.Get(root)->Children()[0], b);
  EXPECT_EQ(scene.NodeCount(), 2u);
}

// A parent at (10, 0, 0), yawed 90 degrees and scaled 2; a child placed in world space at
// (12, 3, 4) sits at local (-2, 1.5, 1) under it.
struct Placed {
  NodeRef parent, child;
};
// Both nodes are still roots on return, so the child's local values are its world values. The
// local position expected after attaching comes from the offset (2, 3, 4): undoing the yaw gives
// (-4, 3, 2), and halving for the scale gives (-2, 1.5, 1).
Placed PlaceUnderTurnedParent(Scene& scene) {
  Placed p{scene.CreateNode("parent"), scene.CreateNode("child")};
  Node& parent = *scene.Get(p.parent);
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalRotation(Euler(0, 90, 0));
  parent.SetLocalScale(Vec3(2.0f));
  Node& child = *scene.Get(p.child);
  child.SetLocalPosition({12, 3, 4});
  child.SetLocalRotation(Euler(0, 30, 0));
  return p;
}

TEST_F(NodeTest, SetParentKeepingWorldPlacement) {
  Placed p = PlaceUnderTurnedParent(scene);
  Node& child = *scene.Get(p.child);
  // To hold the world placement, the local rotation becomes 30 - 90 = -60 degrees and the local
  // scale 1 / 2 = 0.5.
  child.SetParent(p.parent, true);
  ExpectNodeNear(child.Position(), {12, 3, 4}, "world position");
  EXPECT_LT(Angle(child.Rotation(), Euler(0, 30, 0)), 0.01f);
  ExpectNodeNear(child.LossyScale(), Vec3(1.0f), "world scale");
  ExpectNodeNear(child.LocalPosition(), {-2, 1.5f, 1}, "local position");
  EXPECT_LT(Angle(child.LocalRotation(), Euler(0, -60, 0)), 0.01f);
  ExpectNodeNear(child.LocalScale(), Vec3(0.5f), "local scale");
  EXPECT_EQ(child.Parent(), p.parent);
  EXPECT_EQ(scene.Roots().size(), 1u);

  // And back out to the root, still in place.
  child.SetParent({}, true);
  ExpectNodeNear(child.LocalPosition(), {12, 3, 4}, "back at the root");
  ExpectNodeNear(child.LocalScale(), Vec3(1.0f), "back at the root");
  EXPECT_EQ(scene.Roots().size(), 2u);
}

TEST_F(NodeTest, SetParentKeepingLocalPlacement) {
  Placed p = PlaceUnderTurnedParent(scene);
  Node& child = *scene.Get(p.child);
  // The local numbers that the test above ends with, reached from the other side: kept unchanged,
  // they put the child at world (12, 3, 4), while its yaw becomes 90 + 30 = 120 and its world
  // scale 2.
  child.SetLocalPosition({-2, 1.5f, 1});
  child.SetParent(p.parent, false);
  ExpectNodeNear(child.LocalPosition(), {-2, 1.5f, 1});
  ExpectNodeNear(child.Position(), {12, 3, 4});
  ExpectNodeNear(child.LossyScale(), Vec3(2.0f));
  EXPECT_LT(Angle(child.Rotation(), Euler(0, 120, 0)), 0.01f);
}

TEST_F(NodeTest, WorldTransformsFollowAncestorsAndConvertThroughParents) {
  Placed p = PlaceUnderTurnedParent(scene);
  Node& parent = *scene.Get(p.parent);
  Node& child = *scene.Get(p.child);
  child.SetParent(p.parent, true);
  NodeRef leaf = scene.CreateNode("leaf", p.child);
  Node& leafNode = *scene.Get(leaf);
  leafNode.SetLocalPosition({0, 0, 1});
  Vec3 before = leafNode.Position();  // caches the whole chain

  // Moving the parent must reach the cached transforms two levels down; a stale cache would show
  // as a grandchild that stayed behind.
  parent.SetLocalPosition({10, 5, 0});
  ExpectNodeNear(child.Position(), {12, 8, 4}, "child after moving the parent");
  ExpectNodeNear(leafNode.Position(), before + Vec3(0, 5, 0), "grandchild after moving the parent");

  // World setters go through the parent's turn and scale.
  child.SetPosition({0, 0, 0});
  ExpectNodeNear(child.Position(), {0, 0, 0}, "SetPosition");
  child.SetRotation(Euler(0, 0, 45));
  EXPECT_LT(Angle(child.Rotation(), Euler(0, 0, 45)), 0.01f);
  ExpectNodeNear(leafNode.Up(), Euler(0, 0, 45) * kVec3Up, "grandchild's axes");
  // (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by (10, 5, 0). A direction
  // skips scale and position, so forward comes out as right with length 1.
  ExpectNodeNear(parent.TransformPoint({0, 0, 1}), {12, 5, 0}, "TransformPoint");
  ExpectNodeNear(parent.InverseTransformPoint({12, 5, 0}), {0, 0, 1}, "InverseTransformPoint");
  ExpectNodeNear(parent.TransformDirection(kVec3Forward), kVec3Right, "TransformDirection");

  // The leaf's parent is rolled by 45 degrees in the world, so the wanted rotation has to be
  // converted into local terms for the leaf to face -z.
  leafNode.LookAt(leafNode.Position() + Vec3(0, 0, -3));
  ExpectNodeNear(leafNode.Forward(), -kVec3Forward, "LookAt");
}

// A parent scaling in from 0 at (1, 0, 0): converting into its space must give no NaN. An
// axis it has collapsed keeps the previous local value (or 0 for a bare point); the others
// still convert.
TEST_F(NodeTest, ConvertingIntoAZeroScaleParentKeepsTheCollapsedAxes) {
  struct Case {
    const char* name;
    Vec3 scale;
    Vec3 afterReparent, afterSetPosition, inverse;
  };
  // Flat in y, traced: (1, 2, 3) less the parent's (1, 0, 0) is (0, 2, 3); x and z halve to 0 and
  // 1.5, and y keeps its old 2. For (5, 5, 5), x is (5 - 1) / 2 = 2 and z is 5 / 2 = 2.5.
  const Case cases[] = {
      {"collapsed", Vec3(0.0f), {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
      {"flat in y", {2, 0, 2}, {0, 2, 1.5f}, {2, 2, 2.5f}, {2, 0, 2.5f}},
  };
  for (const Case& c : cases) {
    Node& parent = *scene.Get(scene.CreateNode("parent"));
    parent.SetLocalPosition({1, 0, 0});
    parent.SetLocalScale(c.scale);
    Node& child = *scene.Get(scene.CreateNode("child"));
    child.SetLocalPosition({1, 2, 3});
    child.SetParent(parent.Ref(), true);
    ExpectNodeNear(child.LocalPosition(), c.afterReparent, std::string(c.name) + ": SetParent");
    child.SetPosition({5, 5, 5});
    ExpectNodeNear(child.LocalPosition(), c.afterSetPosition,
                   std::string(c.name) + ": SetPosition");
    ExpectNodeNear(parent.InverseTransformPoint({5, 5, 5}), c.inverse,
                   std::string(c.name) + ": InverseTransformPoint");
    ExpectNodeNear(Vec3(parent.WorldToLocal() * Vec4(5, 5, 5, 1)), c.inverse,
                   std::string(c.name) + ": WorldToLocal");
    // Takes the child with it, so the next case starts with an empty scene.
    scene.Destroy(parent.Ref());
  }
}

TEST_F(NodeTest, RefusesToParentANodeUnderItselfOrItsDescendants) {
  NodeRef a = scene.CreateNode("a");
  NodeRef b = scene.CreateNode("b", a);
  NodeRef c = scene.CreateNode("c", b);
  NodeRef gone = scene.CreateNode("gone");
  scene.Destroy(gone);
  for (NodeRef target : {a, b, c, gone}) {
    LogCapture capture(scene.log());
    scene.Get(a)->SetParent(target);
    EXPECT_EQ(capture.Count(LogLevel::Error, "SetParent(\"a\")"), 1);
    EXPECT_TRUE(scene.Get(a)->Parent().IsNull());
    EXPECT_EQ(scene.Get(b)->Parent(), a);
    // The links are checked from both ends, because a refusal must leave no half-made change
    // behind.
    EXPECT_EQ(scene.Get(a)->Children().size(), 1u);
  }
}

TEST_F(NodeTest, FindsByNameAndPath) {
  NodeRef ui = scene.CreateNode("ui");
  NodeRef panel = scene.CreateNode("panel", ui);
  NodeRef button = scene.CreateNode("button", panel);
  NodeRef level = scene.CreateNode("level");
  // This button is nearer to a root than the first one, so a breadth-first search would return it
  // instead.
  scene.CreateNode("button", level);
  scene.Get(panel)->SetActive(false);

  EXPECT_EQ(scene.Get(ui)->Find("panel/button"), button);
  EXPECT_EQ(scene.Get(ui)->Find("panel"), panel);
  // Node::Find starts at the direct children and matches one name per part of the path, so a
  // grandchild needs its full path.
  EXPECT_TRUE(scene.Get(ui)->Find("button").IsNull());
  EXPECT_TRUE(scene.Get(ui)->Find("panel/").IsNull());
  EXPECT_TRUE(scene.Get(ui)->Find("").IsNull());
  // Depth first from the roots in order; inactive nodes are found too.
  EXPECT_EQ(scene.Find("button"), button);
  EXPECT_EQ(scene.Find("level"), level);
  EXPECT_TRUE(scene.Find("nothing").IsNull());
}

TEST_F(NodeTest, LayerOutsideRangeIsRefused) {
  Node& node = *scene.Get(scene.CreateNode("n"));
  LogCapture capture(scene.log());
  node.SetLayer(7);
  node.SetLayer(32);
  node.SetLayer(-1);
  // The refused values leave the earlier 7 in place, which is why it is set first.
  EXPECT_EQ(node.Layer(), 7);
  EXPECT_EQ(capture.Count(LogLevel::Error, "layer"), 2);
}

}  // namespace
}  // namespace ink
