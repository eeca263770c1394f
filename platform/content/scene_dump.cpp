// Walks the scene from its roots and writes each node and its components' fields as JSON.
#include "platform/content/scene_dump.h"

#include <nlohmann/json.hpp>

#include "platform/content/json_writer.h"
#include "platform/scene/scene.h"

namespace ink {

using nlohmann::ordered_json;

namespace {

// Builds the node's object depth first by calling itself for the children. One writer serves the
// whole dump, so it has to be empty whenever a component starts visiting its fields. A child
// handle the scene cannot resolve is skipped.
ordered_json NodeJson(const Scene& scene, const Node& node, JsonWriter& writer) {
  ordered_json out = ordered_json::object();
  out["name"] = node.Name();
  out["tag"] = node.Tag();
  out["layer"] = node.Layer();
  out["activeSelf"] = node.ActiveSelf();
  out["activeInHierarchy"] = node.ActiveInHierarchy();
  out["position"] = Vec3Json(node.LocalPosition());
  out["rotation"] = RotationJson(node.LocalRotation());
  out["scale"] = Vec3Json(node.LocalScale());
  out["worldPosition"] = Vec3Json(node.Position());
  out["worldRotation"] = RotationJson(node.Rotation());
  ordered_json components = ordered_json::array();
  for (const auto& c : node.Components()) {
    ordered_json entry = ordered_json::object();
    entry["type"] = c->TypeName();
    entry["enabled"] = c->Enabled();
    c->Fields(writer);
    // Take empties the writer as well as filling the entry. Without it here, the next component's
    // object would also contain this one's fields.
    writer.Take(entry["fields"]);
    components.push_back(std::move(entry));
  }
  out["components"] = std::move(components);
  ordered_json children = ordered_json::array();
  for (NodeRef child : node.Children()) {
    if (const Node* n = scene.Get(child)) children.push_back(NodeJson(scene, *n, writer));
  }
  out["children"] = std::move(children);
  return out;
}

}  // namespace

// Climbs from the node to its root, putting each name in front: "/Leaf", then "/Child/Leaf", then
// "/Root/Child/Leaf". A dead handle ends the loop before its first pass, which gives the empty
// string.
std::string NodePath(const Scene& scene, NodeRef ref) {
  std::string path;
  for (const Node* node = scene.Get(ref); node; node = scene.Get(node->Parent())) {
    path.insert(0, "/" + node->Name());
  }
  return path;
}

std::string DumpScene(const Scene& scene, const Assets* assets) {
  JsonWriter writer(scene, assets);
  ordered_json roots = ordered_json::array();
  for (NodeRef root : scene.Roots()) {
    if (const Node* n = scene.Get(root)) roots.push_back(NodeJson(scene, *n, writer));
  }
  ordered_json out = ordered_json::object();
  out["nodeCount"] = scene.NodeCount();
  out["roots"] = std::move(roots);
  // With the replace handler, invalid UTF-8 in a name or string field becomes U+FFFD; the default
  // handler would throw and lose the dump.
  return out.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace ink
