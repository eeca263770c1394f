// Templates: parsing and validating a node tree file. Loading reads every component's fields
// into a throwaway instance, so that building a copy (template_instance.cpp) can skip all
// checks except the lookups of "@name" nodes that only the scene can answer.
#include "platform/content/template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/content/assets.h"
#include "platform/content/component_registry.h"
#include "platform/content/content_json.h"
#include "platform/content/file_access.h"
#include "platform/content/json_reader.h"
#include "platform/content/template_data.h"

namespace ink {

using nlohmann::json;

namespace {

// Node keys that NodeProps::Fields does not declare. AddId and ParseNodeContents handle them, so
// the reader is told about them separately.
constexpr std::string_view kNodeKeys[] = {"id", "components", "children", "overrides"};

// The first line of a nested load's errors, which the nested file's own messages expand.
std::string FirstLine(const std::string& text) {
  size_t end = text.find('\n');
  if (end == std::string::npos) return text;
  size_t more = 0;
  // Counts line breaks from the first one on, so "a\nb\nc" becomes "a (+2 more)".
  for (size_t i = end; i != std::string::npos; i = text.find('\n', i + 1)) ++more;
  return text.substr(0, end) + " (+" + std::to_string(more) + " more)";
}

// Refuses a path with an empty name in it: "Hips/Spine" passes, while "", "/Hips", "Hips/" and
// "Hips//Spine" do not.
bool IsCleanPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  return path.find("//") == std::string_view::npos;
}

}  // namespace

// Fills a Template::Data in three steps that must run in order: ParseNode, CheckFields,
// CollectRootComponents. It is also the resolver its own reader calls back for references. Node
// properties are read while the tree is parsed, but component fields stay as JSON until
// CheckFields, because a "#id" may name something further down the file.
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

  Result<NodeRef> ResolveNode(char sigil, std::string_view name) override;
  Result<ComponentRef> ResolveComponent(char sigil, std::string_view name,
                                        const ComponentTypeCheck& check) override;
  Result<std::shared_ptr<const void>> ResolveAsset(std::string_view kind,
                                                   std::string_view name) override;
  void DamagedAsset(std::string_view kind, std::string_view name,
                    const std::string& message) override;
  void AddDamaged(const std::string& message);

 private:
  void ReadNodeProps(const json& object, TemplateNode& node, int32_t parent,
                     const std::string& parentPath, const std::string& path,
                     const std::string& where);
  void ParseNodeContents(json& object, uint32_t index);
  void AddId(const json& object, const std::string& where, IdTarget target);
  void ParseComponents(json& list, uint32_t node);
  void ParseOverrides(json& overrides, uint32_t node);
  const std::vector<RootComponent>* NestedRoot(uint32_t node) const;

  Template::Data& data_;
  const ComponentRegistry& registry_;
  Assets& assets_;
  LoadErrors& errors_;
  JsonReader reader_;
  // Set by the first node over the limit. It keeps that error to one message and makes CheckFields
  // do nothing.
  bool tooManyNodes_ = false;
  // Throwaway instances: one per component, and the nested root's per instance node.
  std::vector<std::unique_ptr<Component>> scratch_;
  // Indexed by node, like data_.nodes; the list of a plain node stays empty.
  std::vector<std::vector<std::unique_ptr<Component>>> nestedScratch_;
};

// Appends the node before going into its children, which gives data_.nodes its parent-first order.
// `parent` is an index into that list, or -1 for the file's root. `fallbackPath` names the node in
// messages when it has no usable "name".
void TemplateBuilder::ParseNode(json& object, int32_t parent, const std::string& fallbackPath) {
  std::string parentPath = parent < 0 ? std::string() : data_.nodes[size_t(parent)].path;
  std::string path = fallbackPath;
  // find returns end() on a value that is not an object, so the path can be worked out first and
  // the type error below can say which node it means.
  if (auto name = object.find("name"); name != object.end() && name->is_string()) {
    path = parentPath.empty() ? name->get<std::string>()
                              : parentPath + "/" + name->get_ref<const std::string&>();
  }
  std::string where = data_.file + ": node " + QuoteForMessage(path, 200);
  if (!object.is_object()) {
    errors_.Add(where + ": expected a node object, got " + DescribeJson(object));
    return;
  }
  // While parsing, data_.nodeCount holds only the extra nodes that nested templates bring, so the
  // sum is the copy's size so far. Three entries, one of them an instance of a 10-node template,
  // give 3 + 9 = 12.
  if (data_.nodes.size() + data_.nodeCount >= Template::kMaxNodes) {
    if (!tooManyNodes_) {
      errors_.Add(data_.file + ": more than " + std::to_string(Template::kMaxNodes) + " nodes");
    }
    tooManyNodes_ = true;
    return;
  }

  // The node is kept by index because parsing children grows data_.nodes, which can move its
  // elements and leave a reference dangling.
  auto index = uint32_t(data_.nodes.size());
  data_.nodes.emplace_back();
  ReadNodeProps(object, data_.nodes.back(), parent, parentPath, path, where);
  // Takes `where` from the node, not the local: ReadNodeProps may have changed it to use the
  // nested root's name.
  AddId(object, data_.nodes[index].where, {false, index});
  ParseNodeContents(object, index);
}

void TemplateBuilder::ReadNodeProps(const json& object, TemplateNode& node, int32_t parent,
                                    const std::string& parentPath, const std::string& path,
                                    const std::string& where) {
  node.parent = parent;
  node.path = path;
  node.where = where;
  // Reading "instance" goes through ResolveAsset, so the nested template is loaded and its data
  // can be used as soon as this returns.
  reader_.Read(object, where, "", kNodeKeys, [&](FieldVisitor& v) { node.props.Fields(v); });
  if (node.props.instance) {
    const std::pair<const char*, Given> keys[] = {
        {"name", kGivenName},     {"tag", kGivenTag},           {"layer", kGivenLayer},
        {"active", kGivenActive}, {"position", kGivenPosition}, {"rotation", kGivenRotation},
        {"scale", kGivenScale}};
    for (auto [key, bit] : keys) {
      // Presence of the key counts, not its value: a "position" of [0, 0, 0] still replaces the
      // nested root's. An entry with "name" and "position" gets 1 | 16 = 17.
      if (object.contains(key)) node.given |= bit;
    }
    // One less than the nested count, because the nested root takes the place of this entry, which
    // data_.nodes already counts.
    data_.nodeCount += node.props.instance->NodeCount() - 1;
    // An unnamed instance takes the nested root's name, so its path and message prefix are
    // rebuilt. Under "Wall", an instance of a template whose root is "Unit" becomes "Wall/Unit".
    if (!(node.given & kGivenName)) {
      node.props.name = node.props.instance->data_->rootName;
      node.path = parentPath.empty() ? node.props.name : parentPath + "/" + node.props.name;
      node.where = data_.file + ": node " + QuoteForMessage(node.path, 200);
    }
  } else if (!object.contains("name") && !object.contains("instance")) {
    // An entry that has an "instance" key whose template did not load does not get here, so it is
    // not called nameless as well.
    errors_.Add(where + ": a node needs a \"name\" (or an \"instance\" to take it from)");
  }
}

// The node's overrides, components and children, in that order.
void TemplateBuilder::ParseNodeContents(json& object, uint32_t index) {
  const std::string where = data_.nodes[index].where;
  if (auto overrides = object.find("overrides"); overrides != object.end()) {
    if (!data_.nodes[index].props.instance) {
      errors_.Add(where + ": overrides: only an \"instance\" node has overrides");
    } else {
      ParseOverrides(*overrides, index);
    }
  }
  // The node's components are the run of componentCount entries starting here. Children must be
  // parsed after the count is taken, or their components would fall into this node's run.
  data_.nodes[index].firstComponent = uint32_t(data_.components.size());
  if (auto components = object.find("components"); components != object.end()) {
    ParseComponents(*components, index);
  }
  // Taken from the growth of the list, not the JSON's length, since ParseComponents drops bad
  // entries: five entries with one unknown type count as four.
  data_.nodes[index].componentCount =
      uint32_t(data_.components.size()) - data_.nodes[index].firstComponent;

  if (auto children = object.find("children"); children != object.end()) {
    if (!children->is_array()) {
      errors_.Add(where + ": children: expected a list of nodes, got " + DescribeJson(*children));
      return;
    }
    for (size_t i = 0; i < children->size(); ++i) {
      // The parent's path is looked up again on each pass, as the previous child may have moved
      // data_.nodes. A nameless third child of "Wall" is reported as "Wall/children[2]".
      ParseNode((*children)[i], int32_t(index),
                data_.nodes[index].path + "/children[" + std::to_string(i) + "]");
    }
  }
}

// Nodes and components share one set of ids, so a component cannot reuse a node's id. A missing id
// is fine; an empty one is an error.
void TemplateBuilder::AddId(const json& object, const std::string& where, IdTarget target) {
  auto id = object.find("id");
  if (id == object.end()) return;
  if (!id->is_string() || id->get_ref<const std::string&>().empty()) {
    errors_.Add(where + ": id: expected a non-empty string, got " + DescribeJson(*id));
    return;
  }
  // emplace leaves an existing entry alone, so the first holder keeps the id and can be named in
  // the message.
  auto [it, added] = data_.ids.emplace(id->get<std::string>(), target);
  if (!added) {
    const IdTarget& other = it->second;
    uint32_t node = other.isComponent ? data_.components[other.index].node : other.index;
    errors_.Add(where + ": duplicate id " + QuoteForMessage(it->first) + " (also on node " +
                QuoteForMessage(data_.nodes[node].path) + ")");
  }
}

// Appends the usable entries to data_.components. A bad entry is reported and skipped, so the rest
// of the list is still checked in the same load.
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
        // `enabled` stays true here and parsing goes on; the recorded error is what makes the load
        // fail.
        errors_.Add(at + ": enabled: expected true or false, got " + DescribeJson(*e));
      }
    }
    // Must come before the push_back: the list's current size is the index this component is about
    // to get, and the entry still holds its "id" until it is moved.
    AddId(entry, at, {true, uint32_t(data_.components.size())});
    // typeName refers into `entry`. Braced members are initialized in order, so the type is copied
    // before the entry is moved away.
    data_.components.push_back({factory, typeName, node, enabled, std::move(entry)});
  }
}

// Only stores the overrides, moving their JSON out of the file's tree. CheckFields later matches
// the types against the nested root.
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

// Null means a plain node; an empty list means an instance whose root has no components. The list
// belongs to the nested template, which the node's `instance` keeps alive.
const std::vector<RootComponent>* TemplateBuilder::NestedRoot(uint32_t node) const {
  const Asset<Template>& instance = data_.nodes[node].props.instance;
  return instance ? &instance->data_->rootComponents : nullptr;
}

void TemplateBuilder::CheckFields() {
  // The tree was cut short, so ids beyond the cut are missing and good references would be
  // reported as errors. Parse fails anyway on the error already recorded.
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
    // Reading calls back into the Resolve methods below, which is where references and assets are
    // checked.
    reader_.Read(c.fields, data_.nodes[c.node].where, c.type, kComponentKeys,
                 [&](FieldVisitor& v) { target.Fields(v); });
  }
  for (const TemplateOverride& o : data_.overrides) {
    const TemplateNode& node = data_.nodes[o.node];
    if (!NestedRoot(o.node)) continue;
    const auto& nested = *NestedRoot(o.node);
    // The first component with exactly this type name takes the override; later ones of the same
    // type cannot be reached.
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
    // No extra keys are passed, since an override holds just fields, unlike a component entry with
    // its "type", "id" and "enabled".
    reader_.Read(o.fields, node.where, o.path, {}, [&](FieldVisitor& v) { target->Fields(v); });
  }
}

// Records what a template that nests this one needs to know about its root. A nested list is
// copied first and the root's own components follow, so a root instance with [X] that adds Y gives
// [X, Y]. Deeper nesting needs no extra work, as the nested list was built the same way.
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

// Loading only checks that a reference can resolve: the handles it resolves to are a copy's,
// so every success here is a null one.
Result<NodeRef> TemplateBuilder::ResolveNode(char sigil, std::string_view name) {
  if (sigil == '@') return NodeRef{};  // only the scene can tell, when a copy is built
  // "unit/Hips/Spine" splits into the id "unit" and the path "Hips/Spine".
  auto [id, below] = SplitIdPath(name);
  if (data_.ids.find(id) == data_.ids.end()) return Failure{"no such id"};
  // A path below the id may run into a nested template: a copy tells whether it is there.
  if (name.size() > id.size() && !IsCleanPath(below)) {
    // "unit/" ends up here too: its path is empty, as for a plain "unit", but the name is longer
    // than the id.
    return Failure{"expected a path of node names below the id"};
  }
  return NodeRef{};
}

// Checks a component reference against the throwaway instances, so it depends on CheckFields
// having created them all. The id may name a component, which must itself be of the wanted type,
// or a node, where one matching component is enough.
Result<ComponentRef> TemplateBuilder::ResolveComponent(char sigil, std::string_view name,
                                                       const ComponentTypeCheck& check) {
  if (sigil == '@') return ComponentRef{};
  auto [id, below] = SplitIdPath(name);
  if (name.size() > id.size()) {
    // The type is checked when a copy is built.
    Result<NodeRef> node = ResolveNode(sigil, name);
    if (!node) return Failure{node.Error()};
    return ComponentRef{};
  }
  auto it = data_.ids.find(name);
  if (it == data_.ids.end()) return Failure{"no such id"};
  const IdTarget& target = it->second;
  if (target.isComponent) {
    if (check.isA(scratch_[target.index].get())) return ComponentRef{};
    return Failure{"that id is of type " + data_.components[target.index].type};
  }
  const TemplateNode& node = data_.nodes[target.index];
  for (uint32_t i = 0; i < node.componentCount; ++i) {
    if (check.isA(scratch_[node.firstComponent + i].get())) return ComponentRef{};
  }
  // For an instance node, the nested root's components count as its own.
  for (const auto& c : nestedScratch_[target.index]) {
    if (check.isA(c.get())) return ComponentRef{};
  }
  return Failure{"node " + QuoteForMessage(node.path) + " has no " + std::string(check.typeName)};
}

Result<std::shared_ptr<const void>> TemplateBuilder::ResolveAsset(std::string_view kind,
                                                                  std::string_view name) {
  Result<Assets::Untyped> loaded = assets_.GetUntyped(kind, name);
  // The nested load may have failed with many messages; the field that named it gets the first and
  // a count of the others.
  if (!loaded) return Failure{FirstLine(loaded.Error())};
  // The template shares ownership of what it loaded, under keys such as "template:prefabs/unit".
  // Naming the same asset again leaves the first entry in place.
  data_.assets.emplace(AssetKey(kind, name), loaded.Value());
  // What a nested template left out is left out of this one too, so that whoever builds the
  // whole tree hears of all of it.
  if (kind == Template::kAssetKind) {
    for (const std::string& message :
         static_cast<const Template*>(loaded.Value().get())->Damaged()) {
      AddDamaged(message);
    }
  }
  return loaded.Value();
}

// Drops repeats, as two instances of one nested template would pass on the same messages twice.
void TemplateBuilder::AddDamaged(const std::string& message) {
  if (std::find(data_.damaged.begin(), data_.damaged.end(), message) == data_.damaged.end()) {
    data_.damaged.push_back(message);
  }
}

// Copies read it back as null, without an error: the file said it may be missing.
void TemplateBuilder::DamagedAsset(std::string_view kind, std::string_view name,
                                   const std::string& message) {
  data_.assets.emplace(AssetKey(kind, name), nullptr);
  AddDamaged(message);
}

Template::Template(std::unique_ptr<Data> data) : data_(std::move(data)) {}
// Defined here, where Data is a complete type, because unique_ptr needs that to delete it.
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
const std::vector<std::string>& Template::Damaged() const {
  return data_->damaged;
}

// Errors in the JSON text or a top level that is not an object end the load at once. After that,
// messages collect in `errors`, and a Template is created only if there are none.
Result<std::shared_ptr<const Template>> Template::Parse(std::string name, std::string file,
                                                        std::string_view text,
                                                        const ComponentRegistry& registry,
                                                        Assets& assets) {
  Result<json> parsed = ParseContentJson(text, file, kMaxJsonDepth);
  if (!parsed) return Failure{parsed.Error()};
  json& root = parsed.Value();
  if (!root.is_object()) {
    return Failure{file + ": expected a node object at the top, got " + DescribeJson(root)};
  }

  auto data = std::make_unique<Data>();
  data->name = std::move(name);
  // `file` is moved only now because the failures above still use it in their messages.
  data->file = std::move(file);
  LoadErrors errors;
  TemplateBuilder builder(*data, registry, assets, errors);
  builder.ParseNode(root, -1, "<root>");
  // Runs even after ParseNode has reported errors, so that one load lists field mistakes along
  // with those in the tree.
  builder.CheckFields();
  if (!errors.Empty()) return Failure{errors.Text()};
  builder.CollectRootComponents();
  // Turns the count of extra nested nodes into the full size of a copy by adding this file's own
  // entries: 9 + 3 = 12.
  data->nodeCount += data->nodes.size();
  // ParseNode checks the limit before it knows an instance's size. After 99,999 plain nodes, a
  // last instance of 50 nodes passes there but brings the total to 100,049.
  if (data->nodeCount > kMaxNodes) {
    return Failure{data->file + ": a copy would have " + std::to_string(data->nodeCount) +
                   " nodes, more than " + std::to_string(kMaxNodes)};
  }
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<const Template>(new Template(std::move(data)));
}

}  // namespace ink
