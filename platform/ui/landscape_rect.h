// A second placement for a rect node, taken while the screen is wider than tall: a layout made
// for a phone held upright keeps its labels off the squad and the wall when it is turned. The
// node's RectNode keeps the upright placement it was given and gets it back when the screen
// stands up again. The UI's layout applies it while it is enabled, so a turn shows at once,
// even in a paused game.
#pragma once

#include "platform/content/fields.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

class LandscapeRect : public Component {
  INK_COMPONENT(LandscapeRect)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  void Fields(FieldVisitor& v) override;
  // True while the landscape placement is the one in force.
  bool Applied() const { return applied_; }
  // Gives the node the placement for the screen's shape; nothing is set while it stays the same.
  void Apply();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Placement {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };

  Placement upright_{};
  bool applied_ = false;
};

}  // namespace ink
