// A level's static geometry as bake input, and the bake of one level file into the bytes of
// its navmesh file.
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/content/content.h"
#include "platform/content/file_access.h"
#include "platform/content/template.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

// A mirrored node turns its triangles inside out; swapping two corners turns them back, so
// floors still face up for Recast's slope test.
void AddTriangles(NavBakeInput& input, const Mesh& mesh, const Mat4& toWorld) {
  // Mesh indices count from zero within their own mesh, so they are shifted by the vertices
  // already collected: with 8 vertices in the input, index 3 of the next mesh becomes 11.
  auto base = uint32_t(input.vertices.size());
  for (const MeshVertex& v : mesh.vertices) {
    input.vertices.push_back(Vec3(toWorld * Vec4(v.position, 1.0f)));
  }
  // The sign of the determinant tells a mirror: scale (-1, 1, 1) gives -1, while two mirrored axes
  // cancel out to +1 and need no swap.
  bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0.0f;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // A triangle with an index past its own mesh is dropped whole: shifted by base, that index
    // could name a vertex of another mesh.
    if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size()) {
      continue;
    }
    input.indices.insert(input.indices.end(), {base + a, mirrored ? base + c : base + b,
                                               mirrored ? base + b : base + c});
  }
}

bool IsStatic(const Node& node) {
  std::vector<RigidBody*> bodies;
  node.GetComponents(bodies);
  for (RigidBody* body : bodies) {
    if (body->IsLive()) return false;
  }
  return true;
}

// Walks the tree depth first. An inactive node or one with a NavAgent ends the walk for its whole
// subtree, whereas a live RigidBody keeps out only its own node's colliders: the children are
// still visited and judged by themselves.
void Collect(const Scene& scene, const Node& node, NavBakeInput& input) {
  if (!node.ActiveInHierarchy() || node.GetComponent<NavAgent>()) return;
  if (IsStatic(node)) {
    static const Mesh box = MakeBoxMesh();
    for (const auto& component : node.Components()) {
      if (!component->IsLive()) continue;
      if (auto* b = dynamic_cast<const BoxCollider*>(component.get())) {
        // Applied right to left: the box is scaled first and shifted after, so that center is not
        // multiplied by size.
        Mat4 toWorld = node.LocalToWorld() * glm::translate(Mat4(1.0f), b->center) *
                       glm::scale(Mat4(1.0f), b->size);
        AddTriangles(input, box, toWorld);
      } else if (auto* m = dynamic_cast<const MeshCollider*>(component.get()); m && m->mesh) {
        AddTriangles(input, *m->mesh, node.LocalToWorld());
      }
    }
  }
  for (NodeRef child : node.Children()) {
    if (const Node* c = scene.Get(child)) Collect(scene, *c, input);
  }
}

}  // namespace

NavBakeInput CollectNavGeometry(const Scene& scene, NodeRef root) {
  NavBakeInput input;
  if (const Node* node = scene.Get(root)) Collect(scene, *node, input);
  return input;
}

Result<std::string> BakeLevelNavMesh(Content& content, Scene& scene, const std::string& level,
                                     const NavBakeSettings& settings) {
  const std::string name = "levels/" + level;
  Result<std::string> path = ContentPath(content.Root(), name, ".json");
  if (!path) return Failure{path.Error()};
  Result<std::string> text = content.ReadText(name, ".json");
  if (!text) return Failure{text.Error()};
  Result<Asset<Template>> tmpl = content.LoadTemplate(name);
  if (!tmpl) return Failure{tmpl.Error()};

  // References to the main scene ("@name") stay unresolved here; they carry no geometry.
  Result<TemplateCopy> copy = tmpl.Value()->Instantiate(scene, {});
  if (!copy || copy.Value().root.IsNull()) {
    return Failure{path.Value() + ": the level could not be built"};
  }
  NodeRef root = copy.Value().root;
  NavBakeInput input = CollectNavGeometry(scene, root);
  input.settings = settings;
  // The input holds its own copy of the vertices, so the level's nodes can go before the bake, and
  // a failed bake needs no clean-up.
  scene.Destroy(root);

  Result<std::vector<uint8_t>> tile = BakeNavMesh(input);
  if (!tile) return Failure{path.Value() + ": " + tile.Error()};
  // LoadNavMesh hashes the level's text in the same way, so an edit of the level file, even of its
  // spacing, makes this navmesh stale.
  return EncodeNavMeshFile(tile.Value(), Fnv1a64(text.Value()));
}

}  // namespace ink
