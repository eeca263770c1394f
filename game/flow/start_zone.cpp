/*
 * Gives the start area the material passed for each level; without a renderer nothing happens.
 */
#include "game/flow/start_zone.h"

#include "platform/scene/scene.h"

namespace ink {

void StartZone::Fields(FieldVisitor& v) {
  v("mr", mr);
  v("startPoint", startPoint);
}

void StartZone::Init(const Asset<Material>& mat) {
  if (MeshRenderer* r = scene().Get(mr)) r->SetSharedMaterial(0, mat);
}

}  // namespace ink
