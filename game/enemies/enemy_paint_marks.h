// What a paint ball leaves on a soldier it knocks down: blobs of the level colour on the
// bones it struck round, which fall with the body, and a kick of the camera's picture. A
// restart that stands the soldier up again washes them off.
#pragma once

#include <vector>

#include "game/enemies/enemy.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace ink {

// One blob, placed relative to a bone of the soldier's skeleton.
struct PaintMark {
  NodeRef bone;
  Vec3 position{0.0f};
  Vec3 scale{0.2f};

  void Fields(FieldVisitor& v);
};

class EnemyPaintMarks : public Component {
  INK_COMPONENT(EnemyPaintMarks)
 public:
  Asset<Mesh> mesh;
  Asset<Material> material;  // coloured with the level's paint on each hit
  std::vector<PaintMark> marks;
  bool kickCamera = true;

  void Fields(FieldVisitor& v) override;

  bool Painted() const { return painted_; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Paint(const Enemy& enemy);
  void Wash();

  std::vector<NodeRef> blobs_;
  bool painted_ = false;
};

}  // namespace ink
