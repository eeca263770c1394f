// Things drawn with materials: a mesh at its node, or a character's body parts at its bones.
// Asset materials are shared and immutable; the first write through MaterialInstance gives
// that slot its own copy, so recolouring one object never recolours another.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/content/fields.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace ink {

class MaterialSlots : public Component {
 public:
  size_t MaterialCount() const { return materials.size(); }
  // Null for a slot out of range or left empty in content.
  const Asset<Material>& SharedMaterial(size_t slot) const;
  // Replaces the slot's shared material and drops its own instance, if it had one.
  void SetSharedMaterial(size_t slot, Asset<Material> material);
  // The slot's own material, copied from the shared one on first use (a white default when
  // the slot has none). Growing the slot list is allowed: slots up to `slot` are added.
  Material& MaterialInstance(size_t slot);
  bool HasInstance(size_t slot) const;
  // What the slot draws with: its instance if it has one, else the shared material, else a
  // white default.
  const Material& CurrentMaterial(size_t slot) const;

  std::vector<Asset<Material>> materials;

 protected:
  void MaterialFields(FieldVisitor& v);

 private:
  std::vector<std::shared_ptr<Material>> instances_;  // parallel to materials; null = shared
};

// A pattern the mesh programs draw over a surface's colour: kerbs and a line along the sides
// of a road tile (its texture's u edges), mown stripes across a lawn, or rows of windows on
// the walls of a block of buildings (laid out in world units).
enum class SurfacePattern : int32_t { None = 0, Road = 1, Lawn = 2, Facade = 3 };

template <>
struct EnumNames<SurfacePattern> {
  static constexpr std::string_view names[] = {"None", "Road", "Lawn", "Facade"};
};

class MeshRenderer : public MaterialSlots {
  INK_COMPONENT(MeshRenderer)
 public:
  Asset<Mesh> mesh;
  // Off for backdrop scenery, whose shadow would only darken the ground along the route.
  bool castShadows = true;
  SurfacePattern pattern = SurfacePattern::None;

  void Fields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// One piece of a character's body: a mesh placed relative to a bone.
struct BodyPart {
  NodeRef bone;
  Asset<Mesh> mesh;
  Vec3 position{0.0f};
  Quat rotation = kQuatIdentity;
  Vec3 scale{1.0f};
  int32_t material = 0;  // slot index
  bool eyes = false;     // a face drawn on the part's +z side (a head sphere's front)

  void Fields(FieldVisitor& v);
};

// Draws each part at its bone's world transform whether or not the bone's node is active:
// the bones are bookkeeping, this component's liveness decides visibility.
class BodyPartRenderer : public MaterialSlots {
  INK_COMPONENT(BodyPartRenderer)
 public:
  std::vector<BodyPart> parts;
  // How strongly the outline of the body catches a white light from behind the viewer's
  // eye, 0..1: it keeps a character visible in front of paint of its own colour.
  float rimLight = 0.0f;

  void Fields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ink
