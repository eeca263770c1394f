// Templates: building copies into a scene. The template was checked whole when it loaded, so
// a copy only resolves what the scene alone can answer ("@name" nodes) and the paths below
// an id that run into a nested template.
#include "platform/content/template.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "platform/content/file_access.h"
#include "platform/content/json_reader.h"
#include "platform/content/template_data.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {

// Serves one Build only: parts_, batch_ and errors_ fill up and are not cleared, which is why
// Template::Instantiate makes a new copier each time. Build works in passes over the whole copy
// (nodes, components, fields, overrides, waking), so that each pass can rely on what the one
// before it finished.
class TemplateCopier {
 public:
  explicit TemplateCopier(Scene& scene) : scene_(scene), reader_(resolver_, errors_, false) {}

  Result<TemplateCopy> Build(const Template::Data& data, NodeRef parent);

 private:
  // One template's part of the copy: the nested templates each get their own, so that
  // their "#id"s resolve among their own nodes.
  struct Part {
    const Template::Data* data;
    // Both vectors run parallel to the lists in data: nodes[i] was made from data->nodes[i], and
    // components[k] from data->components[k]. Ids, overrides and field reads all go by these
    // indexes.
    std::vector<NodeRef> nodes;
    std::vector<Component*> components;
  };

  class Resolver final : public RefResolver {
   public:
    Scene* scene = nullptr;
    // Whose ids and assets the next lookups use; Build sets it before it reads that part's fields.
    const Part* part = nullptr;

    Result<NodeRef> ResolveNode(char sigil, std::string_view name) override;
    Result<ComponentRef> ResolveComponent(char sigil, std::string_view name,
                                          const ComponentTypeCheck& check) override;
    Result<std::shared_ptr<const void>> ResolveAsset(std::string_view kind,
                                                     std::string_view name) override;

   private:
    // The node's first component of the type; null when it has none.
    ComponentRef FirstOfType(NodeRef node, const ComponentTypeCheck& check) const;
  };

  NodeRef CreateNodes(const Template::Data& data, NodeRef parent);
  Component* RootComponentOfType(NodeRef root, std::string_view type) const;

  Scene& scene_;
  // Members are constructed in the order they are declared, so errors_ and resolver_ must stay
  // above reader_, whose constructor is handed both.
  LoadErrors errors_;
  Resolver resolver_;
  JsonReader reader_;
  std::vector<Part> parts_;  // depth first, so a nested part comes after its outer one
  std::vector<Component*> batch_;
};

// Creates the nodes of one template and, by recursion, of those nested in it, and returns its
// first node. An instance entry makes no node of its own: the nested root takes its slot, so the
// outer template's indexes reach that root directly.
NodeRef TemplateCopier::CreateNodes(const Template::Data& data, NodeRef parent) {
  // An index, not a reference: a nested CreateNodes appends to parts_ and may move its elements.
  size_t partIndex = parts_.size();
  parts_.push_back({&data, std::vector<NodeRef>(data.nodes.size()), {}});
  for (size_t i = 0; i < data.nodes.size(); ++i) {
    const TemplateNode& t = data.nodes[i];
    const NodeProps& p = t.props;
    // Parents must come before their children in data.nodes, since the parent's slot has to be
    // filled by now. A negative index hangs the node from the caller's parent.
    NodeRef at = t.parent < 0 ? parent : parts_[partIndex].nodes[size_t(t.parent)];
    NodeRef ref;
    // A plain node applies all its properties. An instance entry applies only those its file gave,
    // so the rest keep what the nested template set on its root.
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

Result<TemplateCopy> TemplateCopier::Build(const Template::Data& data, NodeRef parent) {
  // A null parent is allowed and passed on. Only a parent that has died is refused, before
  // anything is created, so a failure leaves the scene as it was.
  if (!parent.IsNull() && !scene_.IsAlive(parent)) {
    return Failure{data.file + ": the parent node no longer exists; nothing was built"};
  }
  TemplateCopy copy;
  // All nodes exist before any field is read, so a field may refer to a node that comes later in
  // the file.
  copy.root = CreateNodes(data, parent);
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
    // Pointing into parts_ is sound from here on, because only CreateNodes adds to it. All
    // components are attached by now too, so references between them resolve in either direction.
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
      // The override's node is an instance entry, so its slot holds the nested root. The resolver
      // stays on the outer part, so ids written in the override are looked up in the file that
      // holds it.
      if (Component* target = RootComponentOfType(part.nodes[o.node], o.type)) {
        reader_.Read(o.fields, part.data->nodes[o.node].where, o.path, {},
                     [&](FieldVisitor& v) { target->Fields(v); });
      }
    }
  }
  // Waking comes last, when the whole copy has its fields and overrides.
  scene_.AwakeComponents(batch_);

  // Fields that failed to read do not undo the copy: it is returned with the messages in
  // unresolved, and they are logged as well.
  if (!errors_.Empty()) {
    copy.unresolved = errors_.Text();
    scene_.log().Error("content", copy.unresolved);
  }
  return copy;
}

// Follows the node's component order, so on a nested root that template's own components are tried
// before those the instance entry added. It asks check.isA, where RootComponentOfType compares
// type names.
ComponentRef TemplateCopier::Resolver::FirstOfType(NodeRef ref,
                                                   const ComponentTypeCheck& check) const {
  if (const Node* node = scene->Get(ref)) {
    for (const auto& c : node->Components()) {
      if (check.isA(c.get())) return c->Handle();
    }
  }
  return {};
}

Result<NodeRef> TemplateCopier::Resolver::ResolveNode(char sigil, std::string_view name) {
  if (sigil == '@') {
    NodeRef found = scene->Find(name);
    if (found.IsNull()) return Failure{"the scene has no node called " + QuoteForMessage(name)};
    return found;
  }
  auto [id, below] = SplitIdPath(name);
  auto it = part->data->ids.find(id);
  if (it == part->data->ids.end()) return Failure{"no such id"};
  // An id that belongs to a component stands for the node it sits on.
  NodeRef top = it->second.isComponent ? part->components[it->second.index]->NodeHandle()
                                       : part->nodes[it->second.index];
  // The id filling the whole name means that no path follows. In "door/hinge" the id is 4 of 10
  // characters, so "hinge" is looked for below the node "door".
  if (name.size() == id.size()) return top;
  const Node* topNode = scene->Get(top);
  NodeRef found = topNode ? topNode->Find(below) : NodeRef{};
  if (found.IsNull()) {
    return Failure{"no node " + QuoteForMessage(below) + " below " + QuoteForMessage(id)};
  }
  return found;
}

Result<ComponentRef> TemplateCopier::Resolver::ResolveComponent(char sigil, std::string_view name,
                                                                const ComponentTypeCheck& check) {
  if (sigil == '@') {
    NodeRef node = scene->Find(name);
    if (node.IsNull()) return Failure{"the scene has no node called " + QuoteForMessage(name)};
    if (ComponentRef found = FirstOfType(node, check); !found.IsNull()) return found;
    return Failure{"node " + QuoteForMessage(name) + " has no " + std::string(check.typeName)};
  }
  // A path ends at a node, never at a component id, so the component is picked there by type.
  if (name.find('/') != std::string_view::npos) {
    Result<NodeRef> node = ResolveNode(sigil, name);
    if (!node) return Failure{node.Error()};
    if (ComponentRef found = FirstOfType(node.Value(), check); !found.IsNull()) return found;
    return Failure{"no " + std::string(check.typeName) + " on that node"};
  }
  auto it = part->data->ids.find(name);
  if (it == part->data->ids.end()) return Failure{"no such id"};
  // A component's id means exactly that component: a wrong type fails even if its node has another
  // that would fit.
  if (it->second.isComponent) {
    Component* c = part->components[it->second.index];
    if (check.isA(c)) return c->Handle();
    return Failure{"that id is of type " + std::string(c->TypeName())};
  }
  if (ComponentRef found = FirstOfType(part->nodes[it->second.index], check); !found.IsNull()) {
    return found;
  }
  return Failure{"no " + std::string(check.typeName) + " on that node"};
}

Result<std::shared_ptr<const void>> TemplateCopier::Resolver::ResolveAsset(std::string_view kind,
                                                                           std::string_view name) {
  // Nothing is loaded here: only assets the template already holds can be found, by kind and name
  // together. The copy shares ownership of them.
  auto it = part->data->assets.find(AssetKey(kind, name));
  if (it == part->data->assets.end()) return Failure{"not loaded with the template"};
  return it->second;
}

Result<TemplateCopy> Template::Instantiate(Scene& scene, NodeRef parent) const {
  TemplateCopier copier(scene);
  return copier.Build(*data_, parent);
}

// For callers that need only the root: a refused build is logged and gives a null reference, while
// a copy with unresolved fields still gives its root.
NodeRef Instantiate(Scene& scene, const Template& tmpl, NodeRef parent) {
  Result<TemplateCopy> copy = tmpl.Instantiate(scene, parent);
  if (!copy) {
    scene.log().Error("content", copy.Error());
    return {};
  }
  return copy.Value().root;
}

}  // namespace ink
