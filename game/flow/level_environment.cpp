/*
 * Switches a level's listed nodes off in Init and Reset, and on in AppearOnStart, which can also
 * be called by name through Actions.
 */
#include "game/flow/level_environment.h"

#include "platform/scene/scene.h"

namespace ink {
namespace {

void SetAllActive(Scene& scene, const std::vector<NodeRef>& nodes, bool active) {
  for (NodeRef ref : nodes) {
    if (Node* n = scene.Get(ref)) n->SetActive(active);
  }
}

}  // namespace

void LevelEnvironment::Fields(FieldVisitor& v) {
  v("appearedObjects", appearedObjects);
}

std::span<const ComponentAction> LevelEnvironment::Actions() const {
  // The table is static, so the span returned over it stays valid after the call.
  static constexpr ComponentAction kActions[] = {
      {"AppearOnStart",
       [](Component& self, int32_t) { static_cast<LevelEnvironment&>(self).AppearOnStart(); }},
  };
  return kActions;
}

void LevelEnvironment::Init() {
  Reset();
}

void LevelEnvironment::Reset() {
  SetAllActive(scene(), appearedObjects, false);
}

void LevelEnvironment::AppearOnStart() {
  SetAllActive(scene(), appearedObjects, true);
}

}  // namespace ink
