// The rectangle of a UI node, laid out against its parent's rectangle (or the canvas's) the
// usual way: anchors as fractions of the parent, a pivot as a fraction of itself, an anchored
// position of the pivot from the anchors and a size added to the anchors' span, all in canvas
// units. The node's local scale scales the rectangle about its pivot, children included, so
// panels scale in with tweens; UI nodes do not rotate.
//
// The UI places the node itself too: its local position is its pivot relative to the parent's
// pivot, so node.Position() is the pivot in window pixels under an overlay canvas and the
// matching scene point on a camera canvas. The setters apply at once (the node and its
// children move before they return); everything else follows at the next layout, which runs
// at the start of each frame and again before the UI is drawn.
#pragma once

#include "platform/content/fields.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_rect.h"

namespace ink {

class Canvas;

class RectNode : public Component {
  INK_COMPONENT(RectNode)
 public:
  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 anchor);
  void SetAnchorMax(Vec2 anchor);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 pivot);
  void SetAnchoredPosition(Vec2 position);
  void SetSizeDelta(Vec2 size);
  // Moves the pivot to a world point by changing the anchored position: window pixels on an
  // overlay canvas; on a camera canvas, over the point as the camera sees it.
  void SetPosition(Vec3 world);

  // Window pixels, origin bottom left, worked out now from the node's current settings and
  // its parents'. Outside any canvas, against the whole screen at scale 1.
  UiRect ScreenRect() const;
  // The canvas this node is drawn on: the nearest one at or above it; null outside any.
  Canvas* GetCanvas() const;

  void Fields(FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Relayout();

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 anchoredPosition_{0.0f};
  Vec2 sizeDelta_{100.0f};
};

}  // namespace ink
