// An immutable node tree parsed from a JSON file, and the building of copies of it into a
// scene. A template is validated whole when it loads, so a bad file is refused with all of
// its messages and a loaded template always builds.
//
// File format: one node object, the template's root.
//   {"name": "Wall", "id": "root", "tag": "Wall", "layer": 9, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Wall", "id": "wall", "enabled": true, "nodes": ["#wp0"]}],
//    "children": [{"name": "WayPoint", "id": "wp0"},
//                 {"name": "Unit", "instance": "asset:prefabs/unit", "position": [1, 0, 0],
//                  "overrides": {"PlayerUnit": {"startState": "Uncolor"}}}]}
// - "name" is required on a plain node. "tag" (default "Untagged"), "layer" (0..31), "active",
//   "position", "rotation" (Euler degrees or {"quat": [x, y, z, w]}) and "scale" are optional.
// - "components": each has a registered "type", an optional "id" and "enabled", and then its
//   declared fields by name (so no component declares a field named type, id or enabled).
// - "instance" builds another template in place of this node; its name, tag, layer, active
//   flag and transform are the nested root's unless this entry gives them. "components" and
//   "children" given here are added to the nested root. "overrides" sets fields on the nested
//   root's components, by type name (the first component of that type).
// - "id"s name a node or a component and are unique within one file. "#id" refers to one of
//   them (to an instance entry: the nested root); the nested template's ids stay its own,
//   but "#id/Child/Leaf" reaches a node below an id by the names of the nodes on the way,
//   into a nested template too (a character's "#unit/Hips").
//   Each copy's references point into that copy. "@name" is a node of the scene, looked up
//   when a copy is built; "asset:name" a shared content object, loaded with the template.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/handles.h"
#include "platform/services/result.h"

namespace ink {

class Assets;
class ComponentRegistry;
class Scene;

// A copy of a template built into a scene.
struct TemplateCopy {
  NodeRef root;
  // References that could not be resolved ("@name" with no such node in the scene), one
  // message a line, as they went to the scene's log; empty when everything resolved. Those
  // fields stay null.
  std::string unresolved;
};

// What went wrong building a copy: why nothing was built, or the references that did not
// resolve; empty when the copy is whole.
inline const std::string& Problems(const Result<TemplateCopy>& copy) {
  return copy ? copy.Value().unresolved : copy.Error();
}

class Template {
 public:
  static constexpr std::string_view kAssetKind = "template";

  // Nesting of the file's JSON and the nodes one copy may create, nested templates included.
  static constexpr size_t kMaxJsonDepth = 64;
  static constexpr size_t kMaxNodes = 100'000;

  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  // Parses and validates a template file. `name` is its content name ("prefabs/unit"),
  // `file` what messages call it ("content/prefabs/unit.json"). Nested templates and
  // "asset:" references load through `assets`.
  static Result<std::shared_ptr<const Template>> Parse(std::string name, std::string file,
                                                       std::string_view text,
                                                       const ComponentRegistry& registry,
                                                       Assets& assets);

  const std::string& Name() const;
  const std::string& File() const;
  // Nodes one copy creates.
  size_t NodeCount() const;
  // What its SkipDamaged fields, and those of the templates it nests or names, left out: one
  // message each (file, field, asset and why), for whoever builds it to report.
  const std::vector<std::string>& Damaged() const;

  // Builds a copy under `parent`: all nodes, then all components with their fields, then
  // every Awake of the batch, then OnEnable of the live ones. Fails only when nothing could
  // be built (a dead parent); a copy with unresolved references is still built, and says
  // which they were.
  Result<TemplateCopy> Instantiate(Scene& scene, NodeRef parent) const;

 private:
  struct Data;
  friend class TemplateBuilder;
  friend class TemplateCopier;

  explicit Template(std::unique_ptr<Data> data);

  std::unique_ptr<Data> data_;
};

// Builds a copy of a template's node tree under `parent`; returns its root, or null when the
// template cannot be built. What went wrong goes to the scene's log (a template that built
// only partly, with unresolved references, has logged those itself).
NodeRef Instantiate(Scene& scene, const Template& tmpl, NodeRef parent = {});

}  // namespace ink
