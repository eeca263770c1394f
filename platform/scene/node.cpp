// Node transforms and hierarchy queries. World transforms are computed on demand and cached;
// a dirty node always has dirty descendants, so marking can stop at a dirty subtree.
#include "platform/scene/node.h"

#include <string>

#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {

Node::Node(Scene& scene, NodeRef ref, std::string name)
    : scene_(&scene), ref_(ref), name_(std::move(name)) {}

Node::~Node() = default;

void Node::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    scene_->log().Error("scene", "node \"" + name_ + "\": layer " + std::to_string(layer) +
                                     " is outside 0..31; kept " + std::to_string(layer_));
    return;
  }
  layer_ = layer;
}

// The scene does the work because the change reaches the whole subtree: it refreshes each
// descendant's cached active flag before any OnEnable or OnDisable runs.
void Node::SetActive(bool active) {
  scene_->SetNodeActive(*this, active);
}

void Node::SetParent(NodeRef parent, bool keepWorld) {
  scene_->SetNodeParent(*this, parent, keepWorld);
}

// Walks one name per pass: "a/b" finds child "a", drops "a/", then looks for "b" under it. An
// empty path, or an empty name from a leading, doubled or trailing slash, gives null. Among
// siblings of the same name the first wins, with no second try if the rest of the path fails below
// it.
NodeRef Node::Find(std::string_view path) const {
  const Node* at = this;
  for (;;) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    if (name.empty()) return {};
    const Node* next = nullptr;
    for (size_t i = 0; i < at->children_.size() && !next; ++i) {
      const Node* child = at->ChildNode(i);
      if (child && child->name_ == name) next = child;
    }
    if (!next || slash == std::string_view::npos) return next ? next->ref_ : NodeRef{};
    path.remove_prefix(slash + 1);
    at = next;
  }
}

const Node* Node::ChildNode(size_t i) const {
  return scene_->Get(children_[i]);
}

void Node::MarkWorldDirty() {
  if (worldDirty_) return;
  worldDirty_ = true;
  for (NodeRef child : children_) {
    if (Node* node = scene_->Get(child)) node->MarkWorldDirty();
  }
}

void Node::UpdateWorld() const {
  if (!worldDirty_) return;
  // T * R * S, written out: the rotation's columns scaled, the position as the last column.
  Mat4 local = glm::mat4_cast(localRotation_);
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = Vec4(localPosition_, 1.0f);
  if (const Node* parent = scene_->Get(parent_)) {
    // The parent comes up to date first, so a clean node never sits under a dirty one;
    // MarkWorldDirty relies on this when it stops early.
    parent->UpdateWorld();
    localToWorld_ = parent->localToWorld_ * local;
    worldRotation_ = glm::normalize(parent->worldRotation_ * localRotation_);
    // Multiplied axis by axis whatever the rotations: a parent's x of 2 and a local x of 3 give 6.
    worldScale_ = parent->worldScale_ * localScale_;
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
}

void Node::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkWorldDirty();
}

void Node::SetLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  MarkWorldDirty();
}

void Node::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkWorldDirty();
}

Vec3 Node::Position() const {
  UpdateWorld();
  return Vec3(localToWorld_[3]);
}

Quat Node::Rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vec3 Node::LossyScale() const {
  UpdateWorld();
  return worldScale_;
}

void Node::SetPosition(Vec3 world) {
  const Node* parent = scene_->Get(parent_);
  // With the parent at x = 10, unrotated and scaled by 2, world x = 16 becomes local 3; at scale 0
  // the current local x stays.
  SetLocalPosition(parent ? parent->ToLocalPoint(world, localPosition_) : world);
}

void Node::SetRotation(Quat world) {
  const Node* parent = scene_->Get(parent_);
  SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * world : world);
}

void Node::SetPositionAndRotation(Vec3 world, Quat rotation) {
  // Each setter reads only the parent's transform, so neither disturbs the other's result.
  SetPosition(world);
  SetRotation(rotation);
}

// The reference is to the cache, which a later update overwrites; copy it to keep a snapshot.
const Mat4& Node::LocalToWorld() const {
  UpdateWorld();
  return localToWorld_;
}

Mat4 Node::WorldToLocal() const {
  Vec3 s = LossyScale();
  Mat4 m = glm::mat4_cast(glm::inverse(Rotation()));
  // With w = 0 only the rotation part acts, giving the negated position in rotated axes; w is then
  // restored to 1 so that points get translated.
  m[3] = Vec4(m * Vec4(-Position(), 0.0f));
  m[3].w = 1.0f;
  // Rows scaled by 1/s: the inverse scale applied last.
  for (int row = 0; row < 3; ++row) {
    float inverse = DivideOrKeep(1.0f, s[row], 0.0f);
    for (int col = 0; col < 4; ++col) m[col][row] *= inverse;
  }
  return m;
}

Vec3 Node::TransformPoint(Vec3 local) const {
  return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
  return ToLocalPoint(world, Vec3(0.0f));
}

// Not the inverse matrix: a node scaling in from 0 is common, and that matrix is singular.
Vec3 Node::ToLocalPoint(Vec3 world, Vec3 keep) const {
  // Undoes T * R * S in reverse: position, then rotation, and scale last.
  Vec3 p = glm::inverse(Rotation()) * (world - Position());
  Vec3 s = LossyScale();
  return {DivideOrKeep(p.x, s.x, keep.x), DivideOrKeep(p.y, s.y, keep.y),
          DivideOrKeep(p.z, s.z, keep.z)};
}

// Rotation alone, so scale and position leave the vector's length unchanged.
Vec3 Node::TransformDirection(Vec3 local) const {
  return Rotation() * local;
}

// A target closer than about 0.001 units gives no direction, and the world rotation becomes the
// identity instead of staying as it was.
void Node::LookAt(Vec3 target, Vec3 up) {
  SetRotation(LookRotation(target - Position(), up));
}

}  // namespace ink
