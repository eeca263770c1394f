// What a loaded template holds, shared by the two halves of template work: parsing a file
// into it (template.cpp) and building copies from it (template_instance.cpp). Internal to
// those two files.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/component_registry.h"
#include "platform/content/fields.h"
#include "platform/content/template.h"

namespace ink {

// Keys of a component entry that are not its fields.
inline constexpr std::string_view kComponentKeys[] = {"type", "id", "enabled"};

// Which of its own properties an instance entry gives over the nested root's.
enum Given : uint8_t {
  kGivenName = 1,
  kGivenTag = 2,
  kGivenLayer = 4,
  kGivenActive = 8,
  kGivenPosition = 16,
  kGivenRotation = 32,
  kGivenScale = 64,
};

struct NodeProps {
  std::string name;
  std::string tag = "Untagged";
  int32_t layer = 0;
  bool active = true;
  Vec3 position{0.0f};
  Quat rotation = kQuatIdentity;
  Vec3 scale{1.0f};
  Asset<Template> instance;

  void Fields(FieldVisitor& v) {
    v("name", name);
    v("tag", tag);
    v("layer", layer, FieldRange{0, 31});
    v("active", active);
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
    v("instance", instance);
  }
};

struct TemplateNode {
  int32_t parent = -1;
  NodeProps props;
  uint8_t given = 0;
  uint32_t firstComponent = 0;
  uint32_t componentCount = 0;
  std::string path;   // "Root/Child", for messages
  std::string where;  // "file: node \"Root/Child\""
};

struct TemplateComponent {
  ComponentRegistry::Factory factory;
  std::string type;
  uint32_t node;
  bool enabled;
  nlohmann::json fields;  // the whole entry; "type", "id" and "enabled" are skipped when reading
};

struct TemplateOverride {
  uint32_t node;
  std::string type;
  std::string path;  // "overrides.Type"
  nlohmann::json fields;
};

struct IdTarget {
  bool isComponent;
  uint32_t index;
};

struct RootComponent {
  std::string type;
  ComponentRegistry::Factory factory;
};

// The key under which a template keeps an asset it loaded: "kind:name".
inline std::string AssetKey(std::string_view kind, std::string_view name) {
  std::string key(kind);
  key += ':';
  key += name;
  return key;
}

// "#id/Child/Grandchild" names a node below the one with that id (inside a nested
// template too): splits off the id and the path below it (empty for a plain "#id").
inline std::pair<std::string_view, std::string_view> SplitIdPath(std::string_view name) {
  size_t slash = name.find('/');
  if (slash == std::string_view::npos) return {name, {}};
  return {name.substr(0, slash), name.substr(slash + 1)};
}

struct Template::Data {
  std::string name;
  std::string file;
  std::vector<TemplateNode> nodes;  // depth first: a parent before its children
  std::vector<TemplateComponent> components;
  std::vector<TemplateOverride> overrides;
  std::map<std::string, IdTarget, std::less<>> ids;
  std::map<std::string, std::shared_ptr<const void>, std::less<>> assets;  // "kind:name"
  std::string rootName;                       // of a copy's root, which an instance may name
  std::vector<RootComponent> rootComponents;  // on the root of a copy, nested ones first
  size_t nodeCount = 0;                       // of one copy, nested templates included
  std::vector<std::string> damaged;           // assets of SkipDamaged lists that did not load
};

}  // namespace ink
