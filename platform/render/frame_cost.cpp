// Mirrors FrameDrawer's batching: opaque items of one slot, shader, texture and mesh share a
// call; blended ones share a call only when neighbours back to front; particles, the post
// effect and the overlay's texture runs add theirs.
#include "platform/render/frame_cost.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/image_effect.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_world.h"
#include "platform/render/screen.h"
#include "platform/scene/node.h"

namespace ink {
namespace {

uint32_t LayerBit(const Component& c) {
  // The mask keeps the shift within 32 bits: layer 33 wraps to layer 1 and gives bit 2.
  return 1u << uint32_t(c.node().Layer() & 31);
}

// One mesh in one material slot, holding what batching and culling depend on. It identifies
// textures and meshes by content pointer, so it needs no GL objects.
struct CostItem {
  uint32_t slot = 0;
  int shader = 0;
  const Texture* texture = nullptr;
  const Mesh* mesh = nullptr;
  bool blended = false;
  bool caster = false;
  uint32_t layerBit = 1;
  Vec3 centre{0.0f};
  float radius = 0.0f;

  // The tuple holds references into the item, so compare it while the item lives. Sorting and run
  // detection share this key, which is what puts equal opaque items side by side.
  auto Key() const { return std::tie(slot, shader, texture, mesh); }
};

// Collect fills items_ once, then CountView and CountShadow read it for as many views as needed.
// visible_ points into items_, so nothing may be added while a view is being counted.
class Counter {
 public:
  Counter(Scene& scene, const DetailView& detail) : scene_(scene), detail_(detail) {}

  void Add(const Asset<Mesh>& mesh, const Material& material, size_t slot, const Mat4& model,
           uint32_t layerBit, bool casts) {
    if (!mesh || mesh->indices.empty()) return;
    // Triangles and batches are counted on the detail level PlaceMesh picks, so a distant object
    // costs its simpler mesh here as it does when drawn.
    PlacedMesh placed = PlaceMesh(mesh, model, detail_);
    const Mesh& drawn = **placed.drawn;
    items_.push_back({uint32_t(slot), int(material.shader), material.image.get(), &drawn,
                      material.color.a < 1.0f, CastsShadow(drawn, material, slot, casts), layerBit,
                      placed.centre, placed.radius});
  }

  void Collect(const RenderWorld& world) {
    for (const MeshRenderer* r : world.meshRenderers) {
      if (r->node().IsBeingDestroyed()) continue;
      // A renderer without materials still counts as one slot.
      size_t slots = std::max<size_t>(r->MaterialCount(), 1);
      const Mat4& model = r->node().LocalToWorld();
      for (size_t slot = 0; slot < slots; ++slot)
        Add(r->mesh, r->CurrentMaterial(slot), slot, model, LayerBit(*r), r->castShadows);
    }
    for (const BodyPartRenderer* r : world.bodyPartRenderers) {
      if (r->node().IsBeingDestroyed()) continue;
      for (const BodyPart& part : r->parts) {
        const Node* bone = scene_.Get(part.bone);
        if (!bone) continue;
        // Body parts go in as slot 0 casters whatever their material index, and a negative index
        // falls back to material 0.
        Add(part.mesh, r->CurrentMaterial(size_t(std::max(part.material, 0))), 0,
            BodyPartMatrix(*bone, part), LayerBit(*r), true);
      }
    }
  }

  // One camera's calls and triangles for its opaque or its blended items.
  void CountView(const CameraView& view, bool blended, FrameCost& cost) {
    // Opaque items are sorted by key, so visible keys A, B, A become A, A, B and cost two calls.
    // Blended ones must stay in depth order, so the same three cost three calls when B lies
    // between the others.
    visible_.clear();
    for (const CostItem& item : items_) {
      if (item.blended == blended && (item.layerBit & view.cullingMask) &&
          view.Sees(item.centre, item.radius))
        visible_.push_back(&item);
    }
    auto depth = [&](const CostItem* i) {
      return glm::dot(i->centre - view.position, view.forward);
    };
    // Back to front as FrameDrawer sorts them, so that ties come out in the same order.
    if (blended) {
      std::sort(visible_.begin(), visible_.end(),
                [&](const CostItem* a, const CostItem* b) { return depth(a) > depth(b); });
    } else {
      std::sort(visible_.begin(), visible_.end(),
                [](const CostItem* a, const CostItem* b) { return a->Key() < b->Key(); });
    }
    for (size_t i = 0; i < visible_.size(); ++i) {
      cost.triangles += int64_t(visible_[i]->mesh->TriangleCount());
      if (i == 0 || visible_[i]->Key() != visible_[i - 1]->Key()) ++cost.drawCalls;
    }
  }

  // The shadow map's calls (one a mesh among the casters the light's box holds) and triangles.
  void CountShadow(const CameraView& view, FrameCost& cost) {
    // Materials don't split shadow calls: five casters sharing one mesh make one call, while their
    // triangles are counted five times.
    std::vector<const Mesh*> meshes;
    for (const CostItem& item : items_) {
      if (!item.caster || !(item.layerBit & view.cullingMask) ||
          !view.Sees(item.centre, item.radius))
        continue;
      cost.shadowTriangles += int64_t(item.mesh->TriangleCount());
      if (std::find(meshes.begin(), meshes.end(), item.mesh) == meshes.end())
        meshes.push_back(item.mesh);
    }
    // Set rather than added to, unlike the triangles, so this suits one shadow view per FrameCost.
    cost.shadowCalls = int(meshes.size());
  }

 private:
  Scene& scene_;
  DetailView detail_;
  std::vector<CostItem> items_;
  std::vector<const CostItem*> visible_;
};

// The layers of the emitters with particles to draw, in buffer order, neighbours on one layer
// merged, as FrameDrawer lays out its particle runs.
std::vector<uint32_t> ParticleRunLayers(const RenderWorld& world) {
  std::vector<uint32_t> layers;
  for (const ParticleEmitter* emitter : world.particleEmitters) {
    if (emitter->node().IsBeingDestroyed()) continue;
    bool drawn = false;
    for (const Particle& p : emitter->Particles())
      drawn = drawn || (p.size > 0.0f && p.color.a > 0.0f);
    // An emitter with nothing visible is passed over before merging, so it doesn't part its
    // neighbours: layers 1, 2 (empty), 1 give a single entry.
    if (!drawn) continue;
    if (layers.empty() || layers.back() != LayerBit(*emitter)) layers.push_back(LayerBit(*emitter));
  }
  return layers;
}

// One call for each stretch of neighbouring runs the camera sees.
int ParticleCalls(const std::vector<uint32_t>& layers, uint32_t cullingMask) {
  int calls = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    // A call starts at a seen run whose predecessor is hidden. Layer bits 1, 2, 4 with mask 5 take
    // two calls, since the hidden middle run splits them; mask 7 takes one.
    if ((layers[i] & cullingMask) && (i == 0 || !(layers[i - 1] & cullingMask))) ++calls;
  }
  return calls;
}

}  // namespace

FrameCost CountFrameCost(Scene& scene) {
  const Screen& screen = Screen::Of(scene);
  const int width = std::max(screen.width, 1), height = std::max(screen.height, 1);
  RenderWorld& world = RenderWorld::Of(scene);
  const Camera* detailCamera = Camera::Main(scene);
  // One camera sets the detail levels for the whole frame: the main one, or the first listed when
  // no camera has the tag.
  if (!detailCamera && !world.cameras.empty()) detailCamera = world.cameras.front();
  Counter counter(scene, MakeDetailView(detailCamera, width, height));
  counter.Collect(world);
  const std::vector<uint32_t> particleLayers = ParticleRunLayers(world);

  FrameCost cost;
  // The shadow map is counted once, for the first light and the detail camera, however many
  // cameras follow. Without a light or a camera its figures stay zero.
  if (!world.lights.empty() && detailCamera) {
    CameraView light = MakeShadowView(*detailCamera, world.lights.front()->node().Forward(), width,
                                      height, kShadowMapTexels);
    if (light.width > 0) counter.CountShadow(light, cost);
  }
  for (const Camera* camera : world.cameras) {
    CameraView view = MakeView(*camera, width, height);
    if (view.width <= 0 || view.height <= 0) continue;
    // Skies have their own counter, and an orthographic camera draws none.
    if (camera->clear == CameraClear::Sky && !camera->orthographic) ++cost.skyCalls;
    counter.CountView(view, false, cost);
    counter.CountView(view, true, cost);
    cost.drawCalls += ParticleCalls(particleLayers, view.cullingMask);
    const ImageEffect* effect = camera->node().GetComponent<ImageEffect>();
    // A live effect adds one call for its camera; one that isn't live adds nothing, as DrawCamera
    // then ignores it.
    if (effect && effect->IsLive()) ++cost.drawCalls;
  }
  const std::vector<OverlayQuad>& quads = world.overlay.Quads();
  // OverlayRunEnd returns at least first + 1, so the loop always advances.
  for (size_t first = 0; first < quads.size(); first = OverlayRunEnd(quads, first)) {
    ++cost.drawCalls;
  }
  return cost;
}

}  // namespace ink
