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

class TemplateCopier {
 public:
  explicit TemplateCopier(Scene& scene) : scene_(scene), reader_(resolver_, errors_, false) {}

  Result<TemplateCopy> Build(const Template::Data& data, NodeRef parent);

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

Result<TemplateCopy> TemplateCopier::Build(const Template::Data& data, NodeRef parent) {
  if (!parent.IsNull() && !scene_.IsAlive(parent)) {
    return Failure{data.file + ": the parent node no longer exists; nothing was built"};
  }
  TemplateCopy copy;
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
    copy.unresolved = errors_.Text();
    scene_.log().Error("content", copy.unresolved);
  }
  return copy;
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

Result<TemplateCopy> Template::Instantiate(Scene& scene, NodeRef parent) const {
  TemplateCopier copier(scene);
  return copier.Build(*data_, parent);
}

NodeRef Instantiate(Scene& scene, const Template& tmpl, NodeRef parent) {
  Result<TemplateCopy> copy = tmpl.Instantiate(scene, parent);
  if (!copy) {
    scene.log().Error("content", copy.Error());
    return {};
  }
  if (copy.Value().root.IsNull()) scene.log().Error("content", "a template could not be built");
  return copy.Value().root;
}

}  // namespace ink
