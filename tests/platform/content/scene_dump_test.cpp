// The scene dump: the node tree with flags and transforms, and each component's declared
// fields written the way content files spell them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/content/scene_dump.h"
#include "tests/platform/content/content_fixture.h"

namespace ink::test {
namespace {

using nlohmann::json;

class SceneDump : public ContentFixture {};

TEST_F(SceneDump, WritesNodesAndDeclaredFields) {
  // The prefab has to exist before the level is loaded, because a reference to a missing asset
  // makes the load fail.
  Write("prefabs/p.json", R"({"name": "P"})");
  Write("level.json", R"({
    "name": "Level", "tag": "Lvl", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
    "components": [{"type": "Everything", "speed": 0.1, "turn": [0, 90, 0], "tint": [1, 0.5, 0],
                    "hue": "Blue", "target": "#wp", "marker": "#m", "prefab": "asset:prefabs/p",
                    "nodes": ["#wp", null], "stats": [{"count": 2}], "weights": {"Red": 1}}],
    "children": [{"name": "WayPoint", "id": "wp", "active": false,
                  "components": [{"type": "Marker", "id": "m", "value": 5, "enabled": false}]}]})");
  Asset<Template> level = Load("level");
  ASSERT_TRUE(level);
  Instantiate(scene, *level);

  // The asset store is passed in so that the prefab pointer can be turned back into its name.
  json dump = json::parse(DumpScene(scene, &content.assets()));
  EXPECT_EQ(dump["nodeCount"], 2);
  ASSERT_EQ(dump["roots"].size(), 1u);
  const json& root = dump["roots"][0];
  EXPECT_EQ(root["name"], "Level");
  EXPECT_EQ(root["tag"], "Lvl");
  EXPECT_EQ(root["layer"], 3);
  // The JSON library compares numbers by value, so 1 and 1.0 are equal here.
  EXPECT_EQ(root["position"], json::parse("[1, 2, 3]"));
  EXPECT_EQ(root["rotation"], json::parse("[0, 90, 0]"));
  EXPECT_EQ(root["worldPosition"], json::parse("[1, 2, 3]"));

  const json& e = root["components"][0];
  EXPECT_EQ(e["type"], "Everything");
  EXPECT_EQ(e["enabled"], true);
  const json& fields = e["fields"];
  // The field is a float, and 0.1f widened to double is about 0.100000001. The comparison holds
  // only if the dump writes the short decimal form.
  EXPECT_EQ(fields["speed"], 0.1);
  // Held as a quaternion but written as angles in degrees, the form the content file uses.
  EXPECT_EQ(fields["turn"], json::parse("[0, 90, 0]"));
  // The file gave three numbers; the dump adds the alpha of 1.
  EXPECT_EQ(fields["tint"], json::parse("[1, 0.5, 0, 1]"));
  EXPECT_EQ(fields["hue"], "Blue");
  EXPECT_EQ(fields["target"], "/Level/WayPoint");
  EXPECT_EQ(fields["marker"], json::parse(R"({"node": "/Level/WayPoint", "type": "Marker"})"));
  EXPECT_EQ(fields["prefab"], "asset:prefabs/p");
  // The file does not mention this field, and an unset asset is still written, as null.
  EXPECT_EQ(fields["swatch"], nullptr);
  // The null entry keeps its place in the list, so positions match the file.
  EXPECT_EQ(fields["nodes"], json::parse(R"(["/Level/WayPoint", null])"));
  // Only count was given; speed shows its default of 1, since the dump writes values and not just
  // what the file set.
  EXPECT_EQ(fields["stats"], json::parse(R"([{"speed": 1, "count": 2}])"));
  EXPECT_EQ(fields["weights"], json::parse(R"({"Red": 1})"));

  const json& child = root["children"][0];
  EXPECT_EQ(child["activeSelf"], false);
  EXPECT_EQ(child["activeInHierarchy"], false);
  // The child has no position or rotation of its own, so its world values are those of the parent,
  // inactive or not.
  EXPECT_EQ(child["worldPosition"], json::parse("[1, 2, 3]"));
  EXPECT_EQ(child["worldRotation"], json::parse("[0, 90, 0]"));
  // The whole object is compared, so an additional key in a component's entry would fail here.
  EXPECT_EQ(child["components"][0],
            json::parse(R"({"type": "Marker", "enabled": false, "fields": {"value": 5}})"));
}

TEST_F(SceneDump, ReferencesToDestroyedObjectsAreNull) {
  NodeRef a = scene.CreateNode("A");
  NodeRef b = scene.CreateNode("B");
  auto& e = scene.AddComponent<Everything>(a, [&](Everything& c) {
    c.target = b;
    c.marker = Scene::RefTo(scene.AddComponent<Marker>(b));
  });
  // No tick follows, so the dump must already treat B and its Marker as gone.
  scene.Destroy(b);
  json dump = json::parse(DumpScene(scene));
  const json& fields = dump["roots"][0]["components"][0]["fields"];
  EXPECT_EQ(fields["target"], nullptr);
  EXPECT_EQ(fields["marker"], nullptr);
  // The reference itself is not cleared by the destruction. It is the lookup during the dump that
  // finds nothing and yields null.
  EXPECT_FALSE(e.target.IsNull());
}

}  // namespace
}  // namespace ink::test
