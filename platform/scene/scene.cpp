// The scene: node and component slots behind generational handles, activation and the live
// list, and deferred destruction. The frame's pipeline is in scene_frame.cpp.
#include "platform/scene/scene.h"

#include <algorithm>
#include <cassert>

#include "platform/services/analytics.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"
#include "platform/services/random.h"
#include "platform/services/social.h"

namespace ink {
namespace {

// Nodes created by OnDestroy while the scene tears down get this many more rounds.
constexpr int kMaxTeardownRounds = 16;

uint32_t NextGeneration(uint32_t generation) {
  return generation + 1 == 0 ? 1 : generation + 1;  // 0 stays the null handle
}

void CollectTree(const Scene& scene, Node& node, std::vector<Node*>& out) {
  out.push_back(&node);
  for (NodeRef child : node.Children()) {
    if (Node* n = scene.Get(child)) CollectTree(scene, *n, out);
  }
}

NodeRef FindInTree(const Scene& scene, const Node& node, std::string_view name) {
  if (node.Name() == name) return node.Ref();
  for (NodeRef child : node.Children()) {
    if (const Node* n = scene.Get(child)) {
      NodeRef found = FindInTree(scene, *n, name);
      if (!found.IsNull()) return found;
    }
  }
  return {};
}

// A free slot if there is one (its generation already moved on), else a new one.
template <class Slot>
uint32_t TakeSlot(std::vector<Slot>& slots, std::vector<uint32_t>& free) {
  if (free.empty()) {
    slots.emplace_back();
    return uint32_t(slots.size() - 1);
  }
  uint32_t index = free.back();
  free.pop_back();
  return index;
}

}  // namespace

Scene::Scene(SceneOptions options) : options_(std::move(options)) {
  log_ = std::make_unique<Log>(options_.logToStderr);
  random_ = std::make_unique<Random>(options_.seed);
  prefs_ = std::make_unique<Prefs>(options_.dataDir, *log_);
  analytics_ = std::make_unique<Analytics>(options_.dataDir, *log_);
  // The player's consent to sharing play statistics, asked at every event.
  analytics_->SetConsent([prefs = prefs_.get()] { return prefs->GetInt("analytics", 1) != 0; });
  social_ = std::make_unique<LocalSocial>(*log_);
}

Scene::~Scene() {
  // Components get their OnDisable/OnDestroy while modules and services still exist.
  for (int round = 0; round < kMaxTeardownRounds && !rootOrder_.empty(); ++round) {
    toDestroy_.insert(toDestroy_.end(), rootOrder_.begin(), rootOrder_.end());
    FlushDestroyed();
  }
  EmptyGraveyard();
  modules_.clear();
}

// --- nodes ---

NodeRef Scene::CreateNode(std::string name, NodeRef parent) {
  Node* parentNode = Get(parent);
  if (!parent.IsNull() && !parentNode) {
    log_->Error("scene", "CreateNode(\"" + name + "\"): the parent no longer exists; made a root");
  }
  uint32_t index = TakeSlot(nodes_, freeNodes_);
  NodeSlot& slot = nodes_[index];
  NodeRef ref{index, slot.generation};
  slot.node.reset(new Node(*this, ref, std::move(name)));
  Node& node = *slot.node;
  ++nodeCount_;
  if (parentNode) {
    node.parent_ = parent;
    node.activeInHierarchy_ = parentNode->activeInHierarchy_;
    node.destroying_ = parentNode->destroying_;
    parentNode->children_.push_back(ref);
  } else {
    rootOrder_.push_back(ref);
  }
  return ref;
}

Node* Scene::Get(NodeRef ref) const {
  if (ref.generation == 0 || ref.index >= nodes_.size()) return nullptr;
  const NodeSlot& slot = nodes_[ref.index];
  return slot.generation == ref.generation ? slot.node.get() : nullptr;
}

NodeRef Scene::Find(std::string_view name) const {
  for (NodeRef root : rootOrder_) {
    if (const Node* node = Get(root)) {
      NodeRef found = FindInTree(*this, *node, name);
      if (!found.IsNull()) return found;
    }
  }
  return {};
}

std::vector<NodeRef> Scene::Roots() const {
  return rootOrder_;
}

void Scene::Destroy(NodeRef ref) {
  Node* node = Get(ref);
  // Skip only a node queued itself: one doomed through its parent may still be moved out
  // of that tree before the end of the frame, and must not survive then.
  if (!node || std::find(toDestroy_.begin(), toDestroy_.end(), ref) != toDestroy_.end()) return;
  toDestroy_.push_back(ref);
  MarkDestroying(*node, false);
  if (!inTick_ && dispatchDepth_ == 0) FlushDestroyed();
}

// A node is being destroyed when it was asked for itself or sits under such a node; this
// re-derives the flag for a subtree after it moved.
void Scene::MarkDestroying(Node& node, bool inherited) {
  ++destructionMarks_;
  bool destroying =
      inherited || std::find(toDestroy_.begin(), toDestroy_.end(), node.ref_) != toDestroy_.end();
  node.destroying_ = destroying;
  for (NodeRef child : node.children_) {
    if (Node* n = Get(child)) MarkDestroying(*n, destroying);
  }
}

void Scene::FlushDestroyed() {
  ++dispatchDepth_;
  // OnDestroy may queue more of either; the lists grow while we walk them.
  do {
    for (size_t i = 0; i < toRemove_.size(); ++i) {
      ComponentRef ref = toRemove_[i];
      RemoveComponentNow(ref);
    }
    toRemove_.clear();
    for (size_t i = 0; i < toDestroy_.size(); ++i) {
      NodeRef ref = toDestroy_[i];
      DestroyNow(ref);
    }
    toDestroy_.clear();
  } while (!toRemove_.empty());
  --dispatchDepth_;
}

void Scene::DestroyNow(NodeRef ref) {
  Node* root = Get(ref);
  if (!root) return;
  std::vector<Node*> tree;
  std::vector<Component*> dying;
  // Callbacks may add components or children to the tree, so pass again until a pass
  // finds nothing new. Marking destroyed_ first keeps every component from going live again.
  for (;;) {
    tree.clear();
    CollectTree(*this, *root, tree);
    dying.clear();
    for (Node* node : tree) {
      node->destroying_ = true;
      node->tearingDown_ = true;
      for (auto& c : node->components_) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        dying.push_back(c.get());
      }
    }
    if (dying.empty()) break;
    for (Component* c : dying) {
      RefreshLive(*c);
      if (c->awake_) c->OnDestroy();
    }
  }

  tree.clear();
  CollectTree(*this, *root, tree);
  if (Node* parent = Get(root->parent_)) {
    std::erase(parent->children_, root->ref_);
  } else {
    std::erase(rootOrder_, root->ref_);
  }
  for (Node* node : tree) {
    for (auto& c : node->components_) {
      if (c->liveIndex_ >= 0) {
        live_[c->liveIndex_] = nullptr;
        liveHoles_ = true;
      }
      ComponentSlot& slot = components_[c->slot_];
      slot.component = nullptr;
      slot.generation = NextGeneration(slot.generation);
      freeComponents_.push_back(c->slot_);
    }
  }
  for (Node* node : tree) {
    NodeSlot& slot = nodes_[node->ref_.index];
    slot.generation = NextGeneration(slot.generation);
    freeNodes_.push_back(node->ref_.index);
    --nodeCount_;
    graveyard_.push_back(std::move(slot.node));
  }
}

void Scene::DestroyComponent(ComponentRef ref) {
  Component* c = GetComponent(ref);
  if (!c || c->removing_ || c->destroyed_) return;
  c->removing_ = true;
  toRemove_.push_back(ref);
  {
    Dispatch dispatch(*this);
    RefreshLive(*c);
  }
  if (!inTick_ && dispatchDepth_ == 0) FlushDestroyed();
}

// Gone already when its node's tree went first in this flush.
void Scene::RemoveComponentNow(ComponentRef ref) {
  Component* c = GetComponent(ref);
  if (!c || c->destroyed_) return;
  c->destroyed_ = true;
  RefreshLive(*c);
  if (c->awake_) c->OnDestroy();
  ComponentSlot& slot = components_[c->slot_];
  slot.component = nullptr;
  slot.generation = NextGeneration(slot.generation);
  freeComponents_.push_back(c->slot_);
  auto& list = c->node_->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](auto& owned) { return owned.get() == c; });
  orphans_.push_back(std::move(*it));
  list.erase(it);
}

void Scene::EmptyGraveyard() {
  // Moved out first: a destructor that reaches the scene finds the lists in a sound state.
  std::vector<std::unique_ptr<Node>> nodes = std::move(graveyard_);
  std::vector<std::unique_ptr<Component>> orphans = std::move(orphans_);
  graveyard_.clear();
  orphans_.clear();
}

// --- hierarchy and activation ---

void Scene::SetNodeActive(Node& node, bool active) {
  if (node.activeSelf_ == active) return;
  Dispatch dispatch(*this);
  node.activeSelf_ = active;
  std::vector<Component*> changed;
  RefreshActiveInHierarchy(node, changed);
  // Re-checked one by one: a callback may already have changed activation again.
  for (Component* c : changed) RefreshLive(*c);
}

void Scene::SetNodeParent(Node& node, NodeRef parent, bool keepWorld) {
  Result<Node*> newParent = NewParentOf(node, parent);
  if (!newParent) {
    log_->Error("scene", newParent.Error());
    return;
  }
  if (Get(node.parent_) == newParent.Value()) return;
  // Its components have had (or are having) OnDestroy; out of the tree they would live on
  // as zombies, so it goes down with the tree.
  if (node.tearingDown_ && !(newParent.Value() && newParent.Value()->tearingDown_)) {
    log_->Error("scene", "SetParent(\"" + node.name_ +
                             "\"): its tree is being destroyed right now; it goes with it");
    return;
  }
  MoveNode(node, parent, newParent.Value(), keepWorld);

  bool parentDestroying = newParent.Value() && newParent.Value()->destroying_;
  if (node.destroying_ || parentDestroying) MarkDestroying(node, parentDestroying);

  Dispatch dispatch(*this);
  std::vector<Component*> changed;
  RefreshActiveInHierarchy(node, changed);
  for (Component* c : changed) RefreshLive(*c);
}

// The node `parent` names (null for none), or why the node cannot go there.
Result<Node*> Scene::NewParentOf(Node& node, NodeRef parent) {
  if (Get(node.ref_) != &node) {
    return Failure{"SetParent(\"" + node.name_ + "\"): the node was destroyed"};
  }
  if (parent.IsNull()) return nullptr;
  Node* newParent = Get(parent);
  if (!newParent) {
    return Failure{"SetParent(\"" + node.name_ + "\"): the new parent no longer exists"};
  }
  for (const Node* at = newParent; at; at = Get(at->parent_)) {
    if (at == &node) {
      return Failure{"SetParent(\"" + node.name_ + "\"): \"" + newParent->name_ +
                     "\" is the node itself or below it; parent left unchanged"};
    }
  }
  return newParent;
}

// Moves the node from its parent's children (or the roots) to the new parent's, and with
// keepWorld sets its local transform so that its world one stays.
void Scene::MoveNode(Node& node, NodeRef parent, Node* newParent, bool keepWorld) {
  Vec3 worldPosition{0.0f}, worldScale{1.0f};
  Quat worldRotation = kQuatIdentity;
  if (keepWorld) {
    worldPosition = node.Position();
    worldRotation = node.Rotation();
    worldScale = node.LossyScale();
  }

  if (Node* oldParent = Get(node.parent_)) {
    std::erase(oldParent->children_, node.ref_);
  } else {
    std::erase(rootOrder_, node.ref_);
  }
  if (newParent) {
    node.parent_ = parent;
    newParent->children_.push_back(node.ref_);
  } else {
    node.parent_ = {};
    rootOrder_.push_back(node.ref_);
  }

  if (keepWorld && newParent) {
    Vec3 parentScale = newParent->LossyScale();
    node.localPosition_ = newParent->ToLocalPoint(worldPosition, node.localPosition_);
    node.localRotation_ = glm::normalize(glm::inverse(newParent->Rotation()) * worldRotation);
    node.localScale_ = {DivideOrKeep(worldScale.x, parentScale.x, node.localScale_.x),
                        DivideOrKeep(worldScale.y, parentScale.y, node.localScale_.y),
                        DivideOrKeep(worldScale.z, parentScale.z, node.localScale_.z)};
  } else if (keepWorld) {
    node.localPosition_ = worldPosition;
    node.localRotation_ = worldRotation;
    node.localScale_ = worldScale;
  }
  node.MarkWorldDirty();
}

// Brings the cached flags of a subtree up to date first, so that callbacks run afterwards
// see a consistent hierarchy. Stops where a node's flag did not change.
void Scene::RefreshActiveInHierarchy(Node& root, std::vector<Component*>& changed) {
  const Node* parent = Get(root.parent_);
  bool active = root.activeSelf_ && (!parent || parent->activeInHierarchy_);
  if (active == root.activeInHierarchy_) return;
  root.activeInHierarchy_ = active;
  for (auto& c : root.components_) changed.push_back(c.get());
  for (NodeRef child : root.children_) {
    if (Node* n = Get(child)) RefreshActiveInHierarchy(*n, changed);
  }
}

void Scene::RefreshLive(Component& c) {
  bool live = c.enabled_ && c.awake_ && !c.destroyed_ && !c.removing_ && !c.holdBack_ && c.node_ &&
              c.node_->activeInHierarchy_;
  if (live == c.live_) return;
  c.live_ = live;
  if (live) {
    c.liveIndex_ = int32_t(live_.size());
    live_.push_back(&c);
    if (!c.started_) toStart_.push_back(c.Handle());
    c.OnEnable();
  } else {
    // A hole, not an erase: an Update walk may be going over the list right now.
    live_[c.liveIndex_] = nullptr;
    c.liveIndex_ = -1;
    liveHoles_ = true;
    EndRoutines(c);
    c.OnDisable();
  }
}

void Scene::EndDispatch() {
  if (--dispatchDepth_ == 0 && !inTick_ && !(toDestroy_.empty() && toRemove_.empty())) {
    FlushDestroyed();
  }
}

// --- components ---

Component* Scene::GetComponent(ComponentRef ref) const {
  if (ref.generation == 0 || ref.index >= components_.size()) return nullptr;
  const ComponentSlot& slot = components_[ref.index];
  return slot.generation == ref.generation ? slot.component : nullptr;
}

Component& Scene::AttachComponent(NodeRef nodeRef, std::unique_ptr<Component> component) {
  assert(component);
  Component& c = *component;
  c.scene_ = this;
  Node* node = Get(nodeRef);
  if (!node) {
    log_->Error("scene", std::string("AttachComponent(") + std::string(c.TypeName()) +
                             "): the node no longer exists; the component stays inert");
    orphans_.push_back(std::move(component));
    return c;
  }
  uint32_t index = TakeSlot(components_, freeComponents_);
  components_[index].component = &c;
  c.node_ = node;
  c.nodeRef_ = nodeRef;
  c.slot_ = index;
  c.generation_ = components_[index].generation;
  node->components_.push_back(std::move(component));
  return c;
}

void Scene::AwakeComponents(std::span<Component* const> components) {
  // Destruction waits for the end of this call, so the pointers stay good throughout.
  Dispatch dispatch(*this);
  // An Awake may turn on a node holding members of the batch, or toggle their own; held
  // back, none goes live before every Awake has run.
  for (Component* c : components) {
    if (c && c->node_ && !c->awake_ && !c->destroyed_) c->holdBack_ = true;
  }
  for (Component* c : components) {
    if (!c || !c->holdBack_ || c->awake_ || c->destroyed_) continue;
    c->awake_ = true;
    c->Awake();
  }
  for (Component* c : components) {
    if (c) c->holdBack_ = false;
  }
  for (Component* c : components) {
    if (c && c->node_) RefreshLive(*c);
  }
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!scene_ || !node_) return;
  Scene::Dispatch dispatch(*scene_);
  scene_->RefreshLive(*this);
}

void Scene::SetSocial(std::unique_ptr<Social> social) {
  if (social) social_ = std::move(social);
}

}  // namespace ink
