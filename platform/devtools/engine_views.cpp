// The overlay's views of the engine's own state: the navmesh and the agents' paths, the
// colliders (static grey, dynamic orange, kinematic blue) and the contacts of the last step.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/devtools/overlay_panels.h"
#include "platform/devtools/world_draw.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/node.h"

namespace ink {
namespace {

// A mesh collider with more triangles than this shows its bounds instead.
constexpr size_t kMaxMeshTriangles = 4000;

// Visits a node before its children. An inactive node ends the walk of its whole branch. The
// visitor goes by reference, so one object serves the entire recursion.
template <class Visit>
void EachNode(Scene& scene, NodeRef ref, Visit& visit) {
  Node* node = scene.Get(ref);
  if (!node || !node->ActiveInHierarchy()) return;
  visit(*node);
  for (NodeRef child : node->Children()) EachNode(scene, child, visit);
}

template <class Visit>
void EachActiveNode(Scene& scene, Visit visit) {
  for (NodeRef root : scene.Roots()) EachNode(scene, root, visit);
}

void DrawNavMesh(WorldDraw& draw) {
  // Lifted a little, so the ground does not hide it where the camera looks along it.
  const Vec3 lift{0.0f, 0.05f, 0.0f};
  for (const std::vector<Vec3>& polygon : Navigation::Of(draw.scene()).DebugPolygons()) {
    std::vector<Vec3> lifted(polygon);
    for (Vec3& p : lifted) p += lift;
    // The fill is mostly transparent, so the ground stays visible through it; the outline carries
    // the shape.
    draw.Fill(lifted, {0.15f, 0.55f, 1.0f, 0.22f});
    draw.Polyline(lifted, {0.45f, 0.85f, 1.0f, 0.95f}, true, 1.5f);
  }
}

void DrawAgentPaths(WorldDraw& draw) {
  Navigation& nav = Navigation::Of(draw.scene());
  EachActiveNode(draw.scene(), [&](Node& node) {
    const NavAgent* agent = node.GetComponent<NavAgent>();
    if (!agent || !agent->IsLive()) return;
    std::vector<Vec3> path = nav.DebugAgentPath(*agent);
    draw.Polyline(path, {1.0f, 0.9f, 0.2f, 0.9f}, false, 2.0f);
    // The larger yellow point marks the path's end, the white one the agent's node. With an empty
    // path only the white one is drawn.
    if (!path.empty()) draw.Point(path.back(), 3.0f, {1.0f, 0.9f, 0.2f, 1.0f});
    draw.Point(node.Position(), 2.5f, {1.0f, 1.0f, 1.0f, 0.9f});
  });
}

Rgba BodyColor(const Node& node) {
  const RigidBody* body = node.GetComponent<RigidBody>();
  // No body, or one that is not live, counts as static. Only this node is asked, not its parents.
  if (!body || !body->IsLive()) return {0.75f, 0.75f, 0.75f, 0.7f};
  return body->isKinematic ? Rgba{0.3f, 0.6f, 1.0f, 0.9f} : Rgba{1.0f, 0.6f, 0.15f, 0.9f};
}

void DrawMesh(WorldDraw& draw, const Node& node, const Mesh& mesh, Rgba color) {
  const Mat4& world = node.LocalToWorld();
  auto at = [&](uint32_t i) { return Vec3(world * Vec4(mesh.vertices[i].position, 1.0f)); };
  if (mesh.TriangleCount() > kMaxMeshTriangles) {
    // Starting from inverted infinities lets the first vertex set both corners. The bounds are
    // taken in mesh space and then placed by the node, so the box turns with it. With x from -1 to
    // 3 and a scale of 2, the centre is local x = 1 and the half size 2 * 2 = 4.
    Vec3 low(INFINITY), high(-INFINITY);
    for (const MeshVertex& v : mesh.vertices) {
      low = glm::min(low, v.position);
      high = glm::max(high, v.position);
    }
    draw.Box(node.TransformPoint((low + high) * 0.5f), node.Rotation(),
             (high - low) * 0.5f * node.LossyScale(), color);
    return;
  }
  // Leftover indices that make no full triangle are ignored: with 7 indices, t takes 0 and 3 and
  // stops.
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    // A triangle that names a missing vertex is skipped, since at() does not check its index.
    if (std::max({a, b, c}) >= mesh.vertices.size()) continue;
    Vec3 corners[] = {at(a), at(b), at(c)};
    draw.Polyline(corners, color, true);
  }
}

void DrawCollider(WorldDraw& draw, const Node& node, const Collider& collider, Rgba color) {
  // A mirrored node has negative scale, which would turn sizes negative; the centre still goes
  // through the node's full transform.
  const Vec3 scale = glm::abs(node.LossyScale());
  const Vec3 centre = node.TransformPoint(collider.Center());
  const Quat rotation = node.Rotation();
  if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    draw.Box(centre, rotation, box->size * 0.5f * scale, color);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1,
    // 3, 2) is drawn as 1.5.
    draw.Sphere(centre, sphere->radius * std::max({scale.x, scale.y, scale.z}), color);
  } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    Vec3 axis{0.0f};
    // The direction is 0, 1 or 2 for x, y or z; the clamp keeps any other number from writing
    // outside the vector.
    axis[std::clamp(capsule->direction, 0, 2)] = 1.0f;
    float radius = capsule->radius * std::max({scale.x, scale.y, scale.z});
    // The height includes both caps, so the radius comes off each half. Height 2, radius 0.5,
    // direction 1 and scale (1, 2, 1) give a radius of 1 and a half of 2 - 1 = 1. A capsule
    // shorter than its caps gives 0, and the two spheres coincide.
    float half = std::max(capsule->height * 0.5f * glm::dot(scale, axis) - radius, 0.0f);
    Vec3 along = rotation * axis * half;
    draw.Sphere(centre + along, radius, color);
    draw.Sphere(centre - along, radius, color);
    draw.Line(centre + along, centre - along, color);
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&collider); mesh && mesh->mesh) {
    DrawMesh(draw, node, *mesh->mesh, color);
  }
}

void DrawColliders(WorldDraw& draw) {
  EachActiveNode(draw.scene(), [&](Node& node) {
    for (const auto& c : node.Components()) {
      auto* collider = dynamic_cast<const Collider*>(c.get());
      // A node with several colliders draws each live one, all in the colour of that node's body.
      if (collider && collider->IsLive()) DrawCollider(draw, node, *collider, BodyColor(node));
    }
  });
}

void DrawContacts(WorldDraw& draw) {
  for (const ContactPoint& contact : Physics::Of(draw.scene()).DebugContacts()) {
    draw.Point(contact.point, 3.0f, {1.0f, 0.2f, 0.2f, 1.0f});
    // The line shows the direction of the contact normal at a fixed scale of 0.4, not how strong
    // the contact is.
    draw.Line(contact.point, contact.point + contact.normal * 0.4f, {1.0f, 0.4f, 0.4f, 1.0f});
  }
}

}  // namespace

// All start switched off. SetViewOn finds a view by its exact name, so renaming one here breaks
// callers that use the old name. DevOverlay::Draw runs them in this order.
void AddEngineViews(DevOverlay& overlay) {
  overlay.AddView("navmesh", false, DrawNavMesh);
  overlay.AddView("agents' paths", false, DrawAgentPaths);
  overlay.AddView("colliders", false, DrawColliders);
  overlay.AddView("contacts", false, DrawContacts);
}

}  // namespace ink
