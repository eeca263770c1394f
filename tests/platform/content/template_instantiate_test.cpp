// Building copies of templates into a real scene: per-copy references, nested templates with
// overrides, scene references, node properties and the order of Awake and OnEnable.
#include <gtest/gtest.h>

#include "tests/platform/content/content_fixture.h"

namespace ink::test {
namespace {

// Writes small JSON templates, loads them by name and builds copies into a scene, then checks the
// copies' nodes and component fields against what the JSON says. Most tests take the root straight
// from the fixture's Instantiate; those that care about failures call the template's own
// Instantiate, whose result carries the root and a text of unresolved references. All copies in a
// test land in the same scene, so node counts cover every copy built so far. References come in
// two kinds: "#" starts from an id in the same file, "@" from a node's name in the scene.
class TemplateInstantiate : public ContentFixture {};

// The root refers to "#wp" and "#m" before the child that defines them appears, so ids have to
// resolve regardless of order. The null in "nodes" is an entry of its own: the list still has
// three elements, the last one empty.
constexpr const char* kWall = R"({
  "name": "Wall", "id": "root",
  "components": [{"type": "Everything", "target": "#wp", "marker": "#m", "nodes": ["#wp", "#root", null]}],
  "children": [{"name": "WayPoint", "id": "wp", "components": [{"type": "Marker", "id": "m", "value": 4}]}]
})";

TEST_F(TemplateInstantiate, EachCopysReferencesPointIntoThatCopy) {
  Write("wall.json", kWall);
  Asset<Template> wall = Load("wall");
  ASSERT_TRUE(wall);
  NodeRef first = Instantiate(scene, *wall);
  NodeRef second = Instantiate(scene, *wall);

  for (NodeRef root : {first, second}) {
    auto* e = At<Everything>(root);
    ASSERT_NE(e, nullptr);
    NodeRef wayPoint = scene.Get(root)->Find("WayPoint");
    EXPECT_EQ(e->target, wayPoint);
    EXPECT_EQ(e->marker, Scene::RefTo(*At<Marker>(root, "WayPoint")));
    ASSERT_EQ(e->nodes.size(), 3u);
    EXPECT_EQ(e->nodes[0], wayPoint);
    EXPECT_EQ(e->nodes[1], root);
    EXPECT_TRUE(e->nodes[2].IsNull());
  }
  // The loop has compared each copy only with itself; this rules out both copies sharing one
  // target.
  EXPECT_NE(At<Everything>(first)->target, At<Everything>(second)->target);
  // Two copies of two nodes each make four. The template's own two nodes are counted by the
  // template and never show up in the scene.
  EXPECT_EQ(scene.NodeCount(), 4u);
  EXPECT_EQ(wall->NodeCount(), 2u);
}

// Two instances of one nested file are customised in different ways, and each must end up with its
// own values without touching the other.
TEST_F(TemplateInstantiate, NestedInstanceTakesOverridesAndKeepsItsOwnIds) {
  Write("prefabs/unit.json", R"({
    "name": "Unit", "tag": "Player", "position": [5, 5, 5],
    "components": [{"type": "Marker", "value": 1},
                   {"type": "Everything", "label": "unit", "target": "#inner"}],
    "children": [{"name": "Inner", "id": "inner"}]})");
  // "u1" changes components the nested root already has, through "overrides" keyed by component
  // type. "u2" has a plain "components" list instead, which adds a second Marker next to the
  // nested one, and it gives no name of its own.
  Write("level.json", R"({
    "name": "Level",
    "components": [{"type": "Everything", "marker": "#u1", "target": "#u1", "nodes": ["#u2"]}],
    "children": [
      {"id": "u1", "instance": "asset:prefabs/unit", "name": "Unit1", "position": [1, 0, 0],
       "overrides": {"Marker": {"value": 7}, "Everything": {"target": "#u2"}}},
      {"id": "u2", "instance": "asset:prefabs/unit", "active": false,
       "components": [{"type": "Marker", "value": 9}],
       "children": [{"name": "Extra"}]}]})");
  Asset<Template> level = Load("level");
  ASSERT_TRUE(level);
  // Nested files are counted in full: Level is 1, Unit1 with its Inner is 2, and the second unit
  // with Inner and Extra is 3, which makes 6.
  EXPECT_EQ(level->NodeCount(), 6u);
  NodeRef root = Instantiate(scene, *level);
  ASSERT_FALSE(root.IsNull());

  Node& unit1 = *scene.Get(scene.Get(root)->Find("Unit1"));
  // The outer file says nothing about the tag, so the nested file's value stays, while the
  // position given on the instance replaces [5, 5, 5].
  EXPECT_EQ(unit1.Tag(), "Player");
  EXPECT_EQ(unit1.LocalPosition(), Vec3(1, 0, 0));
  EXPECT_EQ(unit1.GetComponent<Marker>()->value, 7);

  // Found as "Unit" because an instance without a name keeps the name of the nested root.
  Node& unit2 = *scene.Get(scene.Get(root)->Find("Unit"));
  EXPECT_EQ(unit2.LocalPosition(), Vec3(5, 5, 5));
  EXPECT_FALSE(unit2.ActiveSelf());
  EXPECT_EQ(unit2.GetComponent<Marker>()->value, 1)
      << "the nested root's own component comes first";
  std::vector<Marker*> markers;
  unit2.GetComponents(markers);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[1]->value, 9);
  EXPECT_FALSE(unit2.Find("Extra").IsNull());
  // The nested file's "#inner" is its own copy's; the override's "#u2" is the outer file's.
  EXPECT_EQ(unit2.GetComponent<Everything>()->target, unit2.Find("Inner"));
  EXPECT_EQ(unit1.GetComponent<Everything>()->target, unit2.Ref());
  // The override named only "target", so the other fields of that component keep what the nested
  // file set.
  EXPECT_EQ(unit1.GetComponent<Everything>()->label, "unit");

  auto* outer = At<Everything>(root);
  // "#u1" is the id of a node, but this field holds a component, so the reference settles on the
  // Marker of that node.
  EXPECT_EQ(outer->marker, Scene::RefTo(*unit1.GetComponent<Marker>()));
  EXPECT_EQ(outer->target, unit1.Ref());
  EXPECT_EQ(outer->nodes, std::vector<NodeRef>{unit2.Ref()});
}

// A reference may go on past its id with a path of node names, which is how an outer file reaches
// nodes that only the nested file defines.
TEST_F(TemplateInstantiate, PathsBelowAnIdReachIntoNestedCopies) {
  Write("prefabs/body.json", R"({"name": "Body", "children": [{"name": "Hips", "children": [
    {"name": "Spine", "components": [{"type": "Marker", "value": 4}]}]}]})");
  // "body" is the id of the instance and "Hips/Spine" are names inside it. "#self/Body/Hips"
  // starts at the root instead, so there the instance is passed by its node name, Body.
  Write("unit.json", R"({"name": "Unit", "components": [{"type": "Everything",
    "target": "#body/Hips/Spine", "marker": "#body/Hips/Spine", "nodes": ["#self/Body/Hips"]}],
    "id": "self", "children": [{"id": "body", "instance": "asset:prefabs/body"}]})");
  Asset<Template> unit = Load("unit");
  ASSERT_TRUE(unit);
  Result<TemplateCopy> copy = unit->Instantiate(scene, {});
  ASSERT_TRUE(copy.Ok()) << copy.Error();
  EXPECT_EQ(copy.Value().unresolved, "");
  NodeRef root = copy.Value().root;
  Node& spine = *scene.Get(scene.Get(root)->Find("Body/Hips/Spine"));
  auto* everything = At<Everything>(root);
  EXPECT_EQ(everything->target, spine.Ref());
  EXPECT_EQ(everything->marker, Scene::RefTo(*spine.GetComponent<Marker>()));
  EXPECT_EQ(everything->nodes, std::vector<NodeRef>{spine.Parent()});

  // A bad id fails the load; a path that is not there, or a node without the component,
  // is known only to a copy, which reports it and leaves the field empty.
  Write("noid.json", R"({"name": "U", "components": [{"type": "Everything", "target": "#x/A"}]})");
  EXPECT_FALSE(content.LoadTemplate("noid"));
  Write("nopath.json", R"({"name": "U", "components": [{"type": "Everything",
    "target": "#body/Hips/Tail", "marker": "#body/Hips"}],
    "children": [{"id": "body", "instance": "asset:prefabs/body"}]})");
  Asset<Template> nopath = Load("nopath");
  ASSERT_TRUE(nopath);
  Result<TemplateCopy> lostCopy = nopath->Instantiate(scene, {});
  // Lost references do not make the result an error; the copy is built and the complaints are
  // gathered in its unresolved text, so a caller has to look at both.
  ASSERT_TRUE(lostCopy.Ok()) << lostCopy.Error();
  NodeRef lost = lostCopy.Value().root;
  const std::string& error = lostCopy.Value().unresolved;
  // The message splits the reference into the id that was found and the path that was not. The
  // second complaint comes from "#body/Hips", where the node exists but has no Marker.
  EXPECT_NE(error.find(R"(no node "Hips/Tail" below "body")"), std::string::npos) << error;
  EXPECT_NE(error.find("no Marker on that node"), std::string::npos) << error;
  EXPECT_TRUE(At<Everything>(lost)->target.IsNull());
  EXPECT_TRUE(At<Everything>(lost)->marker.IsNull());
}

// "@" names are looked up in the scene when a copy is built, not when the template loads, so a
// template naming an unknown node still loads.
TEST_F(TemplateInstantiate, SceneReferencesResolveWhenBuiltAndMissingOnesAreReported) {
  NodeRef cannon = scene.CreateNode("Cannon");
  Marker& cannonMarker = scene.AddComponent<Marker>(cannon);
  Write(
      "aim.json",
      R"({"name": "Aim", "components": [{"type": "Everything", "target": "@Cannon", "marker": "@Cannon"}]})");
  Write(
      "lost.json",
      R"({"name": "Lost", "components": [{"type": "Everything", "target": "@Nobody", "marker": "@Cannon", "label": "still read"}]})");
  Asset<Template> aim = Load("aim");
  Asset<Template> lost = Load("lost");
  ASSERT_TRUE(aim && lost);

  Result<TemplateCopy> aimCopy = aim->Instantiate(scene, {});
  ASSERT_TRUE(aimCopy.Ok()) << aimCopy.Error();
  EXPECT_EQ(aimCopy.Value().unresolved, "");
  NodeRef aimRoot = aimCopy.Value().root;
  EXPECT_EQ(At<Everything>(aimRoot)->target, cannon);
  EXPECT_EQ(At<Everything>(aimRoot)->marker, Scene::RefTo(cannonMarker));

  // Capturing starts after the first copy, so the count at the end covers only the copy with the
  // missing node.
  LogCapture capture(scene.log());
  Result<TemplateCopy> lostCopy = lost->Instantiate(scene, {});
  ASSERT_TRUE(lostCopy.Ok()) << lostCopy.Error();
  NodeRef lostRoot = lostCopy.Value().root;
  const std::string& error = lostCopy.Value().unresolved;
  ASSERT_FALSE(lostRoot.IsNull()) << "an unresolved scene reference does not stop the copy";
  EXPECT_NE(
      error.find(
          R"(lost.json: node "Lost": Everything.target: expected a node reference, got "@Nobody" (the scene has no node called "Nobody"))"),
      std::string::npos)
      << error;
  // Only the field that failed stays empty; the label after it is still read.
  EXPECT_TRUE(At<Everything>(lostRoot)->target.IsNull());
  EXPECT_EQ(At<Everything>(lostRoot)->label, "still read");
  // The failure is logged as well as returned, and just once. "@Cannon" in the same component
  // resolves and adds no error.
  EXPECT_EQ(capture.Count(LogLevel::Error, "@Nobody"), 1);
}

TEST_F(TemplateInstantiate, NodesGetTheirPropertiesAndComponentsWakeAfterAllFieldsAreSet) {
  // The root's marker points at a component on the last child, so a build that woke each node as
  // soon as it was made would run the root's Awake before the value 42 had been read.
  Write("t.json", R"({
    "name": "Root",
    "components": [{"type": "Everything", "marker": "#late"}],
    "children": [
      {"name": "Off", "active": false, "tag": "Wall", "layer": 9, "position": [1, 2, 3],
       "rotation": [0, 90, 0], "scale": [2, 2, 2], "components": [{"type": "Everything"}]},
      {"name": "Late", "components": [{"type": "Marker", "id": "late", "value": 42},
                                      {"type": "Everything", "enabled": false}]}]})");
  Asset<Template> t = Load("t");
  ASSERT_TRUE(t);
  NodeRef parent = scene.CreateNode("Parent");
  NodeRef root = Instantiate(scene, *t, parent);
  ASSERT_EQ(scene.Get(root)->Parent(), parent);

  auto* rootComponent = At<Everything>(root);
  EXPECT_EQ(rootComponent->markerValueAtAwake, 42)
      << "a later node's fields are read before any Awake";
  EXPECT_EQ(rootComponent->enables, 1);

  Node& off = *scene.Get(scene.Get(root)->Find("Off"));
  EXPECT_FALSE(off.ActiveSelf());
  EXPECT_EQ(off.Tag(), "Wall");
  EXPECT_EQ(off.Layer(), 9);
  EXPECT_EQ(off.LocalPosition(), Vec3(1, 2, 3));
  // Compared by angle with a small tolerance, because turning Euler angles into a quaternion
  // rounds in floating point.
  EXPECT_LT(Angle(off.LocalRotation(), Euler(0, 90, 0)), 1e-3f);
  EXPECT_EQ(off.LocalScale(), Vec3(2, 2, 2));
  auto* inactive = off.GetComponent<Everything>();
  // Being inactive holds back OnEnable but not Awake, which has already run once on this node.
  EXPECT_EQ(inactive->awakes, 1);
  EXPECT_EQ(inactive->enables, 0);
  EXPECT_FALSE(inactive->IsLive());

  // Here the node is active and the component itself is switched off, with the same outcome: one
  // Awake and no OnEnable.
  auto* disabled = At<Everything>(root, "Late");
  EXPECT_FALSE(disabled->Enabled());
  EXPECT_EQ(disabled->awakes, 1);
  EXPECT_EQ(disabled->enables, 0);
}

TEST_F(TemplateInstantiate, ADestroyedParentBuildsNothing) {
  Write("t.json", R"({"name": "T"})");
  Asset<Template> t = Load("t");
  ASSERT_TRUE(t);
  // A handle to a destroyed node differs from the empty {} other tests pass as parent: it is an
  // error, and does not fall back to building at the top level.
  NodeRef parent = scene.CreateNode("Parent");
  scene.Destroy(parent);
  Result<TemplateCopy> copy = t->Instantiate(scene, parent);
  EXPECT_FALSE(copy.Ok());
  EXPECT_NE(copy.Error().find("the parent node no longer exists"), std::string::npos);
  // Zero means that the parent is gone and that no half-built "T" was left behind.
  EXPECT_EQ(scene.NodeCount(), 0u);
}

// Every accepted spelling of a value, read into a copy.
TEST_F(TemplateInstantiate, ValueFormats) {
  Write("swatches/red.json", R"({"color": "#FF0000"})");
  Write("prefabs/p.json", R"({"name": "P"})");
  // Several values are written in a form unlike the field's type: 3.0 for an integer, a number for
  // an enum, and a quaternion of length 2, which becomes [0, 0, 0, 1] once divided by its length.
  Write("v.json", R"({"name": "V", "components": [{"type": "Everything",
    "flag": true, "count": 3.0, "level": 10, "speed": 0.5, "label": "hi",
    "size": [1, 2], "offset": [1, 2, 3], "turn": {"quat": [0, 0, 0, 2]},
    "tint": "#FF000080", "hue": 2, "prefab": "asset:prefabs/p", "swatch": "asset:swatches/red",
    "stats": [{"count": -4}], "weights": {"Green": 0.25}}]})");
  Asset<Template> v = Load("v");
  ASSERT_TRUE(v);
  auto* e = At<Everything>(Instantiate(scene, *v));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, 3);
  EXPECT_EQ(e->level, 10);
  EXPECT_EQ(e->speed, 0.5f);
  EXPECT_EQ(e->label, "hi");
  EXPECT_EQ(e->size, Vec2(1, 2));
  EXPECT_EQ(e->offset, Vec3(1, 2, 3));
  EXPECT_EQ(e->turn, kQuatIdentity) << "a quaternion is normalised";
  // The last two hex digits are alpha: 80 is 128, hence 128/255 rather than exactly one half.
  EXPECT_EQ(e->tint, (Rgba{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(e->hue, Hue::Blue);
  ASSERT_TRUE(e->prefab);
  EXPECT_EQ(e->prefab->Name(), "prefabs/p");
  ASSERT_TRUE(e->swatch);
  EXPECT_EQ(e->swatch->color, (Rgba{1, 0, 0, 1}));
  ASSERT_EQ(e->stats.size(), 1u);
  EXPECT_EQ(e->stats[0].count, -4);
  EXPECT_EQ(e->stats[0].speed, 1.0f) << "a field the file leaves out keeps its default";
  EXPECT_EQ(e->weights, (std::map<Hue, float>{{Hue::Green, 0.25f}}));

  // The other spellings of the same fields: three Euler angles in degrees for the turn, a
  // three-number colour whose alpha becomes 1, and the enum by name.
  Write(
      "w.json",
      R"({"name": "W", "components": [{"type": "Everything", "turn": [0, 90, 0], "tint": [0.5, 0.5, 0.5], "hue": "Green"}]})");
  Asset<Template> w = Load("w");
  ASSERT_TRUE(w);
  auto* f = At<Everything>(Instantiate(scene, *w));
  EXPECT_LT(Angle(f->turn, Euler(0, 90, 0)), 1e-3f);
  EXPECT_EQ(f->tint, (Rgba{0.5f, 0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(f->hue, Hue::Green);
}

TEST_F(TemplateInstantiate, LoadsAreSharedByName) {
  Write("t.json", R"({"name": "T"})");
  Asset<Template> a = Load("t");
  Asset<Template> b = Load("t");
  // The first asset is still held during the second load, and both handles must compare equal
  // rather than be two separate readings of the file.
  EXPECT_EQ(a, b);
  EXPECT_EQ(content.assets().NameOf(a.get()), "t");
}

}  // namespace
}  // namespace ink::test
