#include "platform/render/mesh.h"

namespace ink {

void Mesh::ComputeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3(0.0f);
    return;
  }
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

}  // namespace ink
