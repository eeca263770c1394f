/*
 * Keeps a list of scene nodes switched off from Init or Reset until AppearOnStart, reachable
 * directly or by its action name, switches them on.
 */
#include "game/flow/level_enviroment.h"

#include "platform/scene/scene.h"

namespace ink {
namespace {

void SetAllActive(Scene& scene, const std::vector<NodeRef>& nodes, bool active) {
  for (NodeRef ref : nodes) {
    // A handle whose node is gone is skipped, and the remaining nodes still switch.
    if (Node* n = scene.Get(ref)) n->SetActive(active);
  }
}

}  // namespace

void LevelEnviroment::Fields(FieldVisitor& v) {
  v("appearedObjects", appearedObjects);
}

std::span<const ComponentAction> LevelEnviroment::Actions() const {
  static constexpr ComponentAction kActions[] = {
      {"AppearOnStart",
       [](Component& self, int32_t) { static_cast<LevelEnviroment&>(self).AppearOnStart(); }},
  };
  return kActions;
}

void LevelEnviroment::Init() {
  Reset();
}

void LevelEnviroment::Reset() {
  SetAllActive(scene(), appearedObjects, false);
}

void LevelEnviroment::AppearOnStart() {
  SetAllActive(scene(), appearedObjects, true);
}

}  // namespace ink
