// Decoration of a level that stays hidden while the level waits for its start; a start-move
// event of the level can show it.
#pragma once

#include <vector>

#include "platform/content/fields.h"
#include "platform/scene/component.h"

namespace ink {

class LevelEnvironment : public Component {
  INK_COMPONENT_NAMED(LevelEnvironment, "LevelEnviroment")
 public:
  std::vector<NodeRef> appearedObjects;

  void Fields(FieldVisitor& v) override;
  // For a level's start-move events: "AppearOnStart".
  std::span<const ComponentAction> Actions() const override;

  void Init();
  void Reset();
  void AppearOnStart();
};

}  // namespace ink
