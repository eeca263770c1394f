/*
 * Flattens a node tree's local poses into a list, parents first, and later writes the list back
 * node by node.
 */
#include "platform/anim/skeleton_pose.h"

#include "platform/physics/rigid_body.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void SkeletonPose::Record(const Scene& scene, NodeRef root) {
  // Cleared first, so a root that no longer exists leaves the record empty and Restore then does
  // nothing.
  bones_.clear();
  RecordTree(scene, root);
}

void SkeletonPose::RecordTree(const Scene& scene, NodeRef ref) {
  const Node* node = scene.Get(ref);
  if (!node) return;
  bones_.push_back({ref, node->LocalPosition(), node->LocalRotation()});
  for (NodeRef child : node->Children()) RecordTree(scene, child);
}

void SkeletonPose::Restore(Scene& scene) const {
  for (const Bone& bone : bones_) {
    Node* node = scene.Get(bone.node);
    if (!node) continue;
    node->SetLocalPosition(bone.position);
    node->SetLocalRotation(bone.rotation);
    if (RigidBody* body = node->GetComponent<RigidBody>()) {
      body->SetVelocity(Vec3(0.0f));
      body->SetAngularVelocity(Vec3(0.0f));
    }
  }
}

}  // namespace ink
