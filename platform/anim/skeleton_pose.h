// The local pose of every node of a bone tree, recorded once and put back on demand: how a
// character undoes what its ragdoll did to the skeleton when it comes back to life.
#pragma once

#include <span>
#include <vector>

#include "platform/scene/handles.h"
#include "platform/scene/math.h"

namespace ink {

class Scene;

class SkeletonPose {
 public:
  // Records `root` and every node below it, active or not (a ragdoll root is inactive while
  // its character is animated), each node before its children. Replaces any earlier record.
  void Record(const Scene& scene, NodeRef root);
  // Puts every recorded node that still exists back to its recorded local position and
  // rotation. A node with a rigid body also has its velocities zeroed, so a ragdoll that is
  // switched on again starts at rest.
  void Restore(Scene& scene) const;

  struct Bone {
    NodeRef node;
    Vec3 position{0.0f};
    Quat rotation = kQuatIdentity;
  };
  std::span<const Bone> Bones() const { return bones_; }
  bool Empty() const { return bones_.empty(); }

 private:
  void RecordTree(const Scene& scene, NodeRef node);

  std::vector<Bone> bones_;
};

}  // namespace ink
