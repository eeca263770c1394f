// Templates: parsing and validating a node tree file, then building copies of it. Loading
// reads every component's fields into a throwaway instance, so that building a copy can
// skip all checks except the lookups of "@name" nodes that only the scene can answer.
#include "platform/content/template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/content/assets.h"
#include "platform/content/component_registry.h"
#include "platform/content/file_access.h"
#include "platform/content/json_reader.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {

using nlohmann::json;

namespace {

constexpr std::string_view kNodeKeys[] = {"id", "components", "children", "overrides"};
constexpr std::string_view kComponentKeys[] = {"type", "id", "enabled"};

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
  json fields;  // the whole entry; "type", "id" and "enabled" are skipped when reading
};

struct TemplateOverride {
  uint32_t node;
  std::string type;
  std::string path;  // "overrides.Type"
  json fields;
};

struct IdTarget {
  bool isComponent;
  uint32_t index;
};

struct RootComponent {
  std::string type;
  ComponentRegistry::Factory factory;
};

std::string AssetKey(std::string_view kind, std::string_view name) {
  std::string key(kind);
  key += ':';
  key += name;
  return key;
}

// The first line of a nested load's errors, which the nested file's own messages expand.
std::string FirstLine(const std::string& text) {
  size_t end = text.find('\n');
  if (end == std::string::npos) return text;
  size_t more = 0;
  for (size_t i = end; i != std::string::npos; i = text.find('\n', i + 1)) ++more;
  return text.substr(0, end) + " (+" + std::to_string(more) + " more)";
}

// "#id/Child/Grandchild" names a node below the one with that id (inside a nested
// template too): splits off the id and the path below it (empty for a plain "#id").
std::pair<std::string_view, std::string_view> SplitIdPath(std::string_view name) {
  size_t slash = name.find('/');
  if (slash == std::string_view::npos) return {name, {}};
  return {name.substr(0, slash), name.substr(slash + 1)};
}

bool IsCleanPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  return path.find("//") == std::string_view::npos;
}

}  // namespace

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
};

// --- loading ---

class TemplateBuilder final : public RefResolver {
 public:
  TemplateBuilder(Template::Data& data, const ComponentRegistry& registry, Assets& assets,
                  LoadErrors& errors)
      : data_(data),
        registry_(registry),
        assets_(assets),
        errors_(errors),
        reader_(*this, errors, true) {}

  void ParseNode(json& object, int32_t parent, const std::string& fallbackPath);
  void CheckFields();
  void CollectRootComponents();

  bool ResolveNode(char sigil, std::string_view name, NodeRef& out, std::string& why) override;
  bool ResolveComponent(char sigil, std::string_view name, const ComponentTypeCheck& check,
                        ComponentRef& out, std::string& why) override;
  bool ResolveAsset(std::string_view kind, std::string_view name, std::shared_ptr<const void>& out,
                    std::string& why) override;

 private:
  void AddId(const json& object, const std::string& where, IdTarget target);
  void ParseComponents(json& list, uint32_t node);
  void ParseOverrides(json& overrides, uint32_t node);
  const std::vector<RootComponent>* NestedRoot(uint32_t node) const;

  Template::Data& data_;
  const ComponentRegistry& registry_;
  Assets& assets_;
  LoadErrors& errors_;
  JsonReader reader_;
  bool tooManyNodes_ = false;
  // Throwaway instances: one per component, and the nested root's per instance node.
  std::vector<std::unique_ptr<Component>> scratch_;
  std::vector<std::vector<std::unique_ptr<Component>>> nestedScratch_;
};

void TemplateBuilder::ParseNode(json& object, int32_t parent, const std::string& fallbackPath) {
  std::string parentPath = parent < 0 ? std::string() : data_.nodes[size_t(parent)].path;
  std::string path = fallbackPath;
  if (auto name = object.find("name"); name != object.end() && name->is_string()) {
    path = parentPath.empty() ? name->get<std::string>()
                              : parentPath + "/" + name->get_ref<const std::string&>();
  }
  std::string where = data_.file + ": node " + QuoteForMessage(path, 200);
  if (!object.is_object()) {
    errors_.Add(where + ": expected a node object, got " + DescribeJson(object));
    return;
  }
  if (data_.nodes.size() + data_.nodeCount >= Template::kMaxNodes) {
    if (!tooManyNodes_) {
      errors_.Add(data_.file + ": more than " + std::to_string(Template::kMaxNodes) + " nodes");
    }
    tooManyNodes_ = true;
    return;
  }

  auto index = uint32_t(data_.nodes.size());
  data_.nodes.emplace_back();
  {
    TemplateNode& node = data_.nodes.back();
    node.parent = parent;
    node.path = path;
    node.where = where;
    reader_.Read(object, where, "", kNodeKeys, [&](FieldVisitor& v) { node.props.Fields(v); });
    if (node.props.instance) {
      const std::pair<const char*, Given> keys[] = {
          {"name", kGivenName},     {"tag", kGivenTag},           {"layer", kGivenLayer},
          {"active", kGivenActive}, {"position", kGivenPosition}, {"rotation", kGivenRotation},
          {"scale", kGivenScale}};
      for (auto [key, bit] : keys) {
        if (object.contains(key)) node.given |= bit;
      }
      data_.nodeCount += node.props.instance->NodeCount() - 1;
      if (!(node.given & kGivenName)) {
        node.props.name = node.props.instance->data_->rootName;
        node.path = parentPath.empty() ? node.props.name : parentPath + "/" + node.props.name;
        node.where = data_.file + ": node " + QuoteForMessage(node.path, 200);
      }
    } else if (!object.contains("name") && !object.contains("instance")) {
      errors_.Add(where + ": a node needs a \"name\" (or an \"instance\" to take it from)");
    }
  }
  where = data_.nodes[index].where;
  AddId(object, where, {false, index});

  if (auto overrides = object.find("overrides"); overrides != object.end()) {
    if (!data_.nodes[index].props.instance) {
      errors_.Add(where + ": overrides: only an \"instance\" node has overrides");
    } else {
      ParseOverrides(*overrides, index);
    }
  }
  data_.nodes[index].firstComponent = uint32_t(data_.components.size());
  if (auto components = object.find("components"); components != object.end()) {
    ParseComponents(*components, index);
  }
  data_.nodes[index].componentCount =
      uint32_t(data_.components.size()) - data_.nodes[index].firstComponent;

  if (auto children = object.find("children"); children != object.end()) {
    if (!children->is_array()) {
      errors_.Add(where + ": children: expected a list of nodes, got " + DescribeJson(*children));
      return;
    }
    for (size_t i = 0; i < children->size(); ++i) {
      ParseNode((*children)[i], int32_t(index),
                data_.nodes[index].path + "/children[" + std::to_string(i) + "]");
    }
  }
}

void TemplateBuilder::AddId(const json& object, const std::string& where, IdTarget target) {
  auto id = object.find("id");
  if (id == object.end()) return;
  if (!id->is_string() || id->get_ref<const std::string&>().empty()) {
    errors_.Add(where + ": id: expected a non-empty string, got " + DescribeJson(*id));
    return;
  }
  auto [it, added] = data_.ids.emplace(id->get<std::string>(), target);
  if (!added) {
    const IdTarget& other = it->second;
    uint32_t node = other.isComponent ? data_.components[other.index].node : other.index;
    errors_.Add(where + ": duplicate id " + QuoteForMessage(it->first) + " (also on node " +
                QuoteForMessage(data_.nodes[node].path) + ")");
  }
}

void TemplateBuilder::ParseComponents(json& list, uint32_t node) {
  const std::string& where = data_.nodes[node].where;
  if (!list.is_array()) {
    errors_.Add(where + ": components: expected a list of components, got " + DescribeJson(list));
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    json& entry = list[i];
    std::string at = where + ": components[" + std::to_string(i) + "]";
    auto type = entry.is_object() ? entry.find("type") : entry.end();
    if (!entry.is_object() || type == entry.end() || !type->is_string()) {
      errors_.Add(at + ": expected an object with a \"type\" string, got " + DescribeJson(entry));
      continue;
    }
    const std::string& typeName = type->get_ref<const std::string&>();
    ComponentRegistry::Factory factory = registry_.Find(typeName);
    if (!factory) {
      std::string known;
      for (std::string_view name : registry_.TypeNames()) {
        known += (known.empty() ? "" : ", ") + std::string(name);
      }
      errors_.Add(at + ": unknown component type " + QuoteForMessage(typeName) +
                  " (registered: " + (known.empty() ? "none" : known) + ")");
      continue;
    }
    bool enabled = true;
    if (auto e = entry.find("enabled"); e != entry.end()) {
      if (e->is_boolean()) {
        enabled = e->get<bool>();
      } else {
        errors_.Add(at + ": enabled: expected true or false, got " + DescribeJson(*e));
      }
    }
    AddId(entry, at, {true, uint32_t(data_.components.size())});
    data_.components.push_back({factory, typeName, node, enabled, std::move(entry)});
  }
}

void TemplateBuilder::ParseOverrides(json& overrides, uint32_t node) {
  const std::string& where = data_.nodes[node].where;
  if (!overrides.is_object()) {
    errors_.Add(where + ": overrides: expected an object of component types, got " +
                DescribeJson(overrides));
    return;
  }
  for (auto& [type, fields] : overrides.items()) {
    data_.overrides.push_back({node, type, "overrides." + type, std::move(fields)});
  }
}

const std::vector<RootComponent>* TemplateBuilder::NestedRoot(uint32_t node) const {
  const Asset<Template>& instance = data_.nodes[node].props.instance;
  return instance ? &instance->data_->rootComponents : nullptr;
}

void TemplateBuilder::CheckFields() {
  if (tooManyNodes_) return;
  // Every throwaway exists before any field is read, so "#id" checks can see them all.
  for (const TemplateComponent& c : data_.components) scratch_.push_back(c.factory());
  nestedScratch_.resize(data_.nodes.size());
  for (uint32_t n = 0; n < data_.nodes.size(); ++n) {
    if (const auto* nested = NestedRoot(n)) {
      for (const RootComponent& rc : *nested) nestedScratch_[n].push_back(rc.factory());
    }
  }
  for (size_t i = 0; i < data_.components.size(); ++i) {
    const TemplateComponent& c = data_.components[i];
    Component& target = *scratch_[i];
    reader_.Read(c.fields, data_.nodes[c.node].where, c.type, kComponentKeys,
                 [&](FieldVisitor& v) { target.Fields(v); });
  }
  for (const TemplateOverride& o : data_.overrides) {
    const TemplateNode& node = data_.nodes[o.node];
    if (!NestedRoot(o.node)) continue;
    const auto& nested = *NestedRoot(o.node);
    auto match = std::find_if(nested.begin(), nested.end(),
                              [&](const RootComponent& rc) { return rc.type == o.type; });
    if (match == nested.end()) {
      std::string has;
      for (const RootComponent& rc : nested) has += (has.empty() ? "" : ", ") + rc.type;
      errors_.Add(node.where + ": overrides: the root of template " +
                  QuoteForMessage(node.props.instance->Name()) + " has no " +
                  QuoteForMessage(o.type) + " component (it has: " + (has.empty() ? "none" : has) +
                  ")");
      continue;
    }
    std::unique_ptr<Component> target = match->factory();
    reader_.Read(o.fields, node.where, o.path, {}, [&](FieldVisitor& v) { target->Fields(v); });
  }
}

void TemplateBuilder::CollectRootComponents() {
  if (data_.nodes.empty()) return;
  data_.rootName = data_.nodes[0].props.name;
  if (const auto* nested = NestedRoot(0)) data_.rootComponents = *nested;
  const TemplateNode& root = data_.nodes[0];
  for (uint32_t i = 0; i < root.componentCount; ++i) {
    const TemplateComponent& c = data_.components[root.firstComponent + i];
    data_.rootComponents.push_back({c.type, c.factory});
  }
}

bool TemplateBuilder::ResolveNode(char sigil, std::string_view name, NodeRef&, std::string& why) {
  if (sigil == '@') return true;  // only the scene can tell, when a copy is built
  auto [id, below] = SplitIdPath(name);
  if (data_.ids.find(id) == data_.ids.end()) {
    why = "no such id";
    return false;
  }
  // A path below the id may run into a nested template: a copy tells whether it is there.
  if (name.size() > id.size() && !IsCleanPath(below)) {
    why = "expected a path of node names below the id";
    return false;
  }
  return true;
}

bool TemplateBuilder::ResolveComponent(char sigil, std::string_view name,
                                       const ComponentTypeCheck& check, ComponentRef&,
                                       std::string& why) {
  if (sigil == '@') return true;
  auto [id, below] = SplitIdPath(name);
  if (name.size() > id.size()) {
    NodeRef ignored;
    return ResolveNode(sigil, name, ignored, why);  // the type is checked when a copy is built
  }
  auto it = data_.ids.find(name);
  if (it == data_.ids.end()) {
    why = "no such id";
    return false;
  }
  const IdTarget& target = it->second;
  if (target.isComponent) {
    if (check.isA(scratch_[target.index].get())) return true;
    why = "that id is of type " + data_.components[target.index].type;
    return false;
  }
  const TemplateNode& node = data_.nodes[target.index];
  for (uint32_t i = 0; i < node.componentCount; ++i) {
    if (check.isA(scratch_[node.firstComponent + i].get())) return true;
  }
  for (const auto& c : nestedScratch_[target.index]) {
    if (check.isA(c.get())) return true;
  }
  why = "node " + QuoteForMessage(node.path) + " has no " + std::string(check.typeName);
  return false;
}

bool TemplateBuilder::ResolveAsset(std::string_view kind, std::string_view name,
                                   std::shared_ptr<const void>& out, std::string& why) {
  Result<Assets::Untyped> loaded = assets_.GetUntyped(kind, name);
  if (!loaded) {
    why = FirstLine(loaded.Error());
    return false;
  }
  out = loaded.Value();
  data_.assets.emplace(AssetKey(kind, name), out);
  return true;
}

Template::Template(std::unique_ptr<Data> data) : data_(std::move(data)) {}
Template::~Template() = default;

const std::string& Template::Name() const {
  return data_->name;
}
const std::string& Template::File() const {
  return data_->file;
}
size_t Template::NodeCount() const {
  return data_->nodeCount;
}

Result<std::shared_ptr<const Template>> Template::Parse(std::string name, std::string file,
                                                        std::string_view text,
                                                        const ComponentRegistry& registry,
                                                        Assets& assets) {
  json root;
  std::string error;
  if (!ParseContentJson(text, file, kMaxJsonDepth, root, error)) return Failure{error};
  if (!root.is_object()) {
    return Failure{file + ": expected a node object at the top, got " + DescribeJson(root)};
  }

  auto data = std::make_unique<Data>();
  data->name = std::move(name);
  data->file = std::move(file);
  LoadErrors errors;
  TemplateBuilder builder(*data, registry, assets, errors);
  builder.ParseNode(root, -1, "<root>");
  builder.CheckFields();
  if (!errors.Empty()) return Failure{errors.Text()};
  builder.CollectRootComponents();
  data->nodeCount += data->nodes.size();
  if (data->nodeCount > kMaxNodes) {
    return Failure{data->file + ": a copy would have " + std::to_string(data->nodeCount) +
                   " nodes, more than " + std::to_string(kMaxNodes)};
  }
  return std::shared_ptr<const Template>(new Template(std::move(data)));
}

// --- building copies ---

class TemplateCopier {
 public:
  explicit TemplateCopier(Scene& scene) : scene_(scene), reader_(resolver_, errors_, false) {}

  NodeRef Build(const Template::Data& data, NodeRef parent, std::string* error);

 private:
  // One template's part of the copy: the nested templates each get their own, so that
  // their "#id"s resolve among their own nodes.
  struct Part {
    const Template::Data* data;
    std::vector<NodeRef> nodes;
    std::vector<Component*> components;
  };

  class Resolver final : public RefResolver {
   public:
    Scene* scene = nullptr;
    const Part* part = nullptr;

    bool ResolveNode(char sigil, std::string_view name, NodeRef& out, std::string& why) override;
    bool ResolveComponent(char sigil, std::string_view name, const ComponentTypeCheck& check,
                          ComponentRef& out, std::string& why) override;
    bool ResolveAsset(std::string_view kind, std::string_view name,
                      std::shared_ptr<const void>& out, std::string& why) override;

   private:
    bool FirstOfType(NodeRef node, const ComponentTypeCheck& check, ComponentRef& out) const;
  };

  NodeRef CreateNodes(const Template::Data& data, NodeRef parent);
  Component* RootComponentOfType(NodeRef root, std::string_view type) const;

  Scene& scene_;
  LoadErrors errors_;
  Resolver resolver_;
  JsonReader reader_;
  std::vector<Part> parts_;  // depth first, so a nested part comes after its outer one
  std::vector<Component*> batch_;
};

NodeRef TemplateCopier::CreateNodes(const Template::Data& data, NodeRef parent) {
  size_t partIndex = parts_.size();
  parts_.push_back({&data, std::vector<NodeRef>(data.nodes.size()), {}});
  for (size_t i = 0; i < data.nodes.size(); ++i) {
    const TemplateNode& t = data.nodes[i];
    const NodeProps& p = t.props;
    NodeRef at = t.parent < 0 ? parent : parts_[partIndex].nodes[size_t(t.parent)];
    NodeRef ref;
    uint8_t given = 0xff;
    if (p.instance) {
      ref = CreateNodes(*p.instance->data_, at);
      given = t.given;
    } else {
      ref = scene_.CreateNode(p.name, at);
    }
    parts_[partIndex].nodes[i] = ref;
    Node& node = *scene_.Get(ref);
    if ((given & kGivenName) && p.instance) node.SetName(p.name);
    if ((given & kGivenTag) && p.tag != node.Tag()) node.SetTag(p.tag);
    if ((given & kGivenLayer) && p.layer != node.Layer()) node.SetLayer(p.layer);
    if ((given & kGivenPosition) && p.position != node.LocalPosition()) {
      node.SetLocalPosition(p.position);
    }
    if ((given & kGivenRotation) && p.rotation != node.LocalRotation()) {
      node.SetLocalRotation(p.rotation);
    }
    if ((given & kGivenScale) && p.scale != node.LocalScale()) node.SetLocalScale(p.scale);
    // No component is attached yet, so this calls nobody.
    if ((given & kGivenActive) && p.active != node.ActiveSelf()) node.SetActive(p.active);
  }
  return parts_[partIndex].nodes.empty() ? NodeRef{} : parts_[partIndex].nodes[0];
}

Component* TemplateCopier::RootComponentOfType(NodeRef root, std::string_view type) const {
  if (const Node* node = scene_.Get(root)) {
    for (const auto& c : node->Components()) {
      if (c->TypeName() == type) return c.get();
    }
  }
  return nullptr;
}

NodeRef TemplateCopier::Build(const Template::Data& data, NodeRef parent, std::string* error) {
  if (!parent.IsNull() && !scene_.IsAlive(parent)) {
    if (error) *error = data.file + ": the parent node no longer exists; nothing was built";
    return {};
  }
  NodeRef root = CreateNodes(data, parent);
  resolver_.scene = &scene_;

  // Innermost parts first, so a nested root's own components come before those its
  // instance entry adds.
  for (size_t i = parts_.size(); i-- > 0;) {
    Part& part = parts_[i];
    part.components.reserve(part.data->components.size());
    for (const TemplateComponent& c : part.data->components) {
      Component& added = scene_.AttachComponent(part.nodes[c.node], c.factory());
      part.components.push_back(&added);
      batch_.push_back(&added);
    }
  }
  for (const Part& part : parts_) {
    resolver_.part = &part;
    for (size_t k = 0; k < part.components.size(); ++k) {
      const TemplateComponent& c = part.data->components[k];
      Component& target = *part.components[k];
      reader_.Read(c.fields, part.data->nodes[c.node].where, c.type, kComponentKeys,
                   [&](FieldVisitor& v) { target.Fields(v); });
      if (!c.enabled) target.SetEnabled(false);  // not awake yet: no callbacks
    }
  }
  // Overrides go on top of what the nested file set, innermost first.
  for (size_t i = parts_.size(); i-- > 0;) {
    const Part& part = parts_[i];
    resolver_.part = &part;
    for (const TemplateOverride& o : part.data->overrides) {
      if (Component* target = RootComponentOfType(part.nodes[o.node], o.type)) {
        reader_.Read(o.fields, part.data->nodes[o.node].where, o.path, {},
                     [&](FieldVisitor& v) { target->Fields(v); });
      }
    }
  }
  scene_.AwakeComponents(batch_);

  if (!errors_.Empty()) {
    std::string text = errors_.Text();
    scene_.log().Error("content", text);
    if (error) *error = std::move(text);
  } else if (error) {
    error->clear();
  }
  return root;
}

bool TemplateCopier::Resolver::FirstOfType(NodeRef ref, const ComponentTypeCheck& check,
                                           ComponentRef& out) const {
  if (const Node* node = scene->Get(ref)) {
    for (const auto& c : node->Components()) {
      if (check.isA(c.get())) {
        out = c->Handle();
        return true;
      }
    }
  }
  return false;
}

bool TemplateCopier::Resolver::ResolveNode(char sigil, std::string_view name, NodeRef& out,
                                           std::string& why) {
  if (sigil == '@') {
    out = scene->Find(name);
    if (out.IsNull()) why = "the scene has no node called " + QuoteForMessage(name);
    return !out.IsNull();
  }
  auto [id, below] = SplitIdPath(name);
  auto it = part->data->ids.find(id);
  if (it == part->data->ids.end()) {
    why = "no such id";
    return false;
  }
  out = it->second.isComponent ? part->components[it->second.index]->NodeHandle()
                               : part->nodes[it->second.index];
  if (name.size() == id.size()) return true;
  const Node* top = scene->Get(out);
  out = top ? top->Find(below) : NodeRef{};
  if (out.IsNull()) why = "no node " + QuoteForMessage(below) + " below " + QuoteForMessage(id);
  return !out.IsNull();
}

bool TemplateCopier::Resolver::ResolveComponent(char sigil, std::string_view name,
                                                const ComponentTypeCheck& check, ComponentRef& out,
                                                std::string& why) {
  if (sigil == '@') {
    NodeRef node = scene->Find(name);
    if (node.IsNull()) {
      why = "the scene has no node called " + QuoteForMessage(name);
      return false;
    }
    if (FirstOfType(node, check, out)) return true;
    why = "node " + QuoteForMessage(name) + " has no " + std::string(check.typeName);
    return false;
  }
  if (name.find('/') != std::string_view::npos) {
    NodeRef node;
    if (!ResolveNode(sigil, name, node, why)) return false;
    if (FirstOfType(node, check, out)) return true;
    why = "no " + std::string(check.typeName) + " on that node";
    return false;
  }
  auto it = part->data->ids.find(name);
  if (it == part->data->ids.end()) {
    why = "no such id";
    return false;
  }
  if (it->second.isComponent) {
    Component* c = part->components[it->second.index];
    if (check.isA(c)) {
      out = c->Handle();
      return true;
    }
    why = "that id is of type " + std::string(c->TypeName());
    return false;
  }
  if (FirstOfType(part->nodes[it->second.index], check, out)) return true;
  why = "no " + std::string(check.typeName) + " on that node";
  return false;
}

bool TemplateCopier::Resolver::ResolveAsset(std::string_view kind, std::string_view name,
                                            std::shared_ptr<const void>& out, std::string& why) {
  auto it = part->data->assets.find(AssetKey(kind, name));
  if (it == part->data->assets.end()) {
    why = "not loaded with the template";
    return false;
  }
  out = it->second;
  return true;
}

NodeRef Template::Instantiate(Scene& scene, NodeRef parent, std::string* error) const {
  TemplateCopier copier(scene);
  return copier.Build(*data_, parent, error);
}

NodeRef Instantiate(Scene& scene, const Template& tmpl, NodeRef parent) {
  std::string error;
  NodeRef root = tmpl.Instantiate(scene, parent, &error);
  if (root.IsNull()) {
    scene.log().Error("content",
                      error.empty() ? std::string("a template could not be built") : error);
  }
  return root;
}

}  // namespace ink
