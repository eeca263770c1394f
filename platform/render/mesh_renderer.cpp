/*
 * Keeps two parallel lists, the shared materials and the copies made from them on first write, and
 * resolves a slot between them. Only the shared list is visited as a field. The renderers built on
 * it join their scene's RenderWorld list when enabled and leave it when disabled.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/render_world.h"

namespace ink {
namespace {

// Static because callers receive a reference, which must outlive the call.
const Material& DefaultMaterial() {
  static const Material white;
  return white;
}

const Asset<Material>& NoMaterial() {
  static const Asset<Material> none;
  return none;
}

}  // namespace

const Asset<Material>& MaterialSlots::SharedMaterial(size_t slot) const {
  return slot < materials.size() ? materials[slot] : NoMaterial();
}

void MaterialSlots::SetSharedMaterial(size_t slot, Asset<Material> material) {
  if (slot >= materials.size()) materials.resize(slot + 1);
  materials[slot] = std::move(material);
  // The old copy has to go, or CurrentMaterial would still prefer it and the new material would
  // not show.
  if (slot < instances_.size()) instances_[slot].reset();
}

Material& MaterialSlots::MaterialInstance(size_t slot) {
  if (slot >= materials.size()) materials.resize(slot + 1);
  // materials already covers the slot here, so matching its size makes instances_[slot] valid.
  if (slot >= instances_.size()) instances_.resize(materials.size());
  if (!instances_[slot]) {
    // The list holds pointers, so the returned reference survives later growth, but not a
    // SetSharedMaterial on this slot, which lets go of the copy.
    instances_[slot] =
        std::make_shared<Material>(materials[slot] ? *materials[slot] : DefaultMaterial());
  }
  return *instances_[slot];
}

bool MaterialSlots::HasInstance(size_t slot) const {
  return slot < instances_.size() && instances_[slot];
}

const Material& MaterialSlots::CurrentMaterial(size_t slot) const {
  if (HasInstance(slot)) return *instances_[slot];
  if (slot < materials.size() && materials[slot]) return *materials[slot];
  return DefaultMaterial();
}

void MaterialSlots::MaterialFields(FieldVisitor& v) {
  v("materials", materials);
}

void MeshRenderer::Fields(FieldVisitor& v) {
  v("mesh", mesh);
  MaterialFields(v);
  v("castShadows", castShadows);
  v("pattern", pattern);
}

void MeshRenderer::OnEnable() {
  RenderWorld::Add(RenderWorld::Of(scene()).meshRenderers, this);
}

void MeshRenderer::OnDisable() {
  RenderWorld::Remove(RenderWorld::Of(scene()).meshRenderers, this);
}

void BodyPart::Fields(FieldVisitor& v) {
  v("bone", bone);
  v("mesh", mesh);
  v("position", position);
  v("rotation", rotation);
  v("scale", scale);
  v("material", material, FieldRange{0, 63});
  v("eyes", eyes);
}

void BodyPartRenderer::Fields(FieldVisitor& v) {
  MaterialFields(v);
  v("parts", parts);
  v("rimLight", rimLight, FieldRange{0, 1});
}

void BodyPartRenderer::OnEnable() {
  RenderWorld::Add(RenderWorld::Of(scene()).bodyPartRenderers, this);
}

void BodyPartRenderer::OnDisable() {
  RenderWorld::Remove(RenderWorld::Of(scene()).bodyPartRenderers, this);
}

}  // namespace ink
