// The scene as JSON text for --dump-scene and tests: every node from the roots down with its
// flags, local and world transform, and each component's declared fields.
#pragma once

#include <string>

#include "platform/scene/handles.h"

namespace ink {

class Assets;
class Scene;

// {"nodeCount": N, "roots": [node, ...]}, two-space indented; a node is
//   {"name", "tag", "layer", "activeSelf", "activeInHierarchy", "position", "rotation",
//    "scale", "worldPosition", "worldRotation", "components": [{"type", "enabled",
//    "fields"}], "children": [node, ...]}
// with positions as [x, y, z] and rotations as Euler degrees. `assets` names asset fields.
std::string DumpScene(const Scene& scene, const Assets* assets = nullptr);

// "/Root/Child/Leaf"; empty when the node no longer exists.
std::string NodePath(const Scene& scene, NodeRef node);

}  // namespace ink
