// A node of the scene: name, tag, physics layer, active flag, place in the hierarchy, local
// transform and the components on it. World transforms are derived from the parents and
// cached; a change marks the node and its subtree dirty.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/handles.h"
#include "platform/scene/math.h"

namespace ink {

class Scene;

class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  NodeRef Ref() const { return ref_; }
  Scene& scene() const { return *scene_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // Physics layer, 0..31.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // True from Scene::Destroy until the end of the frame, when the node goes.
  bool IsBeingDestroyed() const { return destroying_; }

  NodeRef Parent() const { return parent_; }
  const std::vector<NodeRef>& Children() const { return children_; }
  // Re-parents the node; with keepWorld its world placement stays, otherwise its local one.
  void SetParent(NodeRef parent, bool keepWorld = true);
  // A direct child by name, or a path of names "a/b/c"; null when there is none.
  NodeRef Find(std::string_view path) const;

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);

  Vec3 Position() const;
  Quat Rotation() const;
  // World scale, ignoring any shear a rotated, non-uniformly scaled parent would add.
  Vec3 LossyScale() const;
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void SetPositionAndRotation(Vec3 world, Quat rotation);

  const Mat4& LocalToWorld() const;
  // The way back undoes position, rotation and lossy scale (so ignores shear, like
  // LossyScale); an axis scaled to 0 cannot be undone and maps to 0.
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 Forward() const { return Rotation() * kVec3Forward; }
  Vec3 Right() const { return Rotation() * kVec3Right; }
  Vec3 Up() const { return Rotation() * kVec3Up; }
  // Turns the node so +z points at `target`.
  void LookAt(Vec3 target, Vec3 up = kVec3Up);

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  // Depth first, this node included; inactive subtrees only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

 private:
  friend class Scene;
  Node(Scene& scene, NodeRef ref, std::string name);

  void MarkWorldDirty();
  void UpdateWorld() const;
  // `world` in this node's space; on an axis scaled to 0 the value comes from `keep`.
  Vec3 ToLocalPoint(Vec3 world, Vec3 keep) const;
  const Node* ChildNode(size_t i) const;

  Scene* scene_;
  NodeRef ref_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool tearingDown_ = false;  // DestroyNow is running over its tree

  NodeRef parent_;
  std::vector<NodeRef> children_;

  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kQuatIdentity;
  Vec3 localScale_{1.0f};

  mutable bool worldDirty_ = true;
  mutable Mat4 localToWorld_{1.0f};
  mutable Quat worldRotation_ = kQuatIdentity;
  mutable Vec3 worldScale_{1.0f};

  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (const Node* child = ChildNode(i)) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
  }
  return nullptr;
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (size_t i = 0; i < children_.size(); ++i) {
    if (const Node* child = ChildNode(i)) child->GetComponentsInChildren<T>(out, includeInactive);
  }
}

}  // namespace ink
