// The start area of the scene, in the level colour. Its start point marks the line behind
// which the squad's ground checks do not apply.
#pragma once

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component.h"

namespace ink {

class StartZone : public Component {
  INK_COMPONENT(StartZone)
 public:
  Ref<MeshRenderer> mr;
  NodeRef startPoint;

  void Fields(FieldVisitor& v) override;

  void Init(const Asset<Material>& mat);
};

}  // namespace ink
