/*
 * Holds the anchors, pivot, position and size of a UI node, and has the Ui lay the node out again
 * on each setter call. ScreenRect and SetPosition both get their geometry from LayoutSpaceOf,
 * which reads the current settings rather than the last layout. The Ui keeps a raw pointer to the
 * component from Awake until OnDestroy.
 */
#include "platform/ui/rect_node.h"

#include <vector>

#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui.h"

namespace ink {

void RectNode::Fields(FieldVisitor& v) {
  v("anchorMin", anchorMin_);
  v("anchorMax", anchorMax_);
  v("pivot", pivot_);
  v("anchoredPosition", anchoredPosition_);
  v("sizeDelta", sizeDelta_);
  // Worked out, never read: a file that sets it is refused as naming an unknown field.
  if (!v.IsReading()) {
    UiRect r = ScreenRect();
    std::vector<float> screenRect{r.x, r.y, r.width, r.height};
    v("screenRect", screenRect);
  }
}

void RectNode::SetAnchorMin(Vec2 anchor) {
  anchorMin_ = anchor;
  Relayout();
}

void RectNode::SetAnchorMax(Vec2 anchor) {
  anchorMax_ = anchor;
  Relayout();
}

// Stores both anchors before the one relayout, so the node is never laid out with a new minimum
// and an old maximum.
void RectNode::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  Relayout();
}

void RectNode::SetPivot(Vec2 pivot) {
  pivot_ = pivot;
  Relayout();
}

void RectNode::SetAnchoredPosition(Vec2 position) {
  anchoredPosition_ = position;
  Relayout();
}

void RectNode::SetSizeDelta(Vec2 size) {
  sizeDelta_ = size;
  Relayout();
}

void RectNode::SetPosition(Vec3 world) {
  const Canvas* canvas = GetCanvas();
  Node* parent = scene().Get(node().Parent());
  // A canvas's own node is placed by its canvas, not by its anchors, so it is left alone.
  if (!canvas || !parent || canvas == node().GetComponent<Canvas>()) return;
  Vec2 pixel{world};
  if (const Camera* camera = canvas->PlacingCamera()) {
    const Screen& screen = Screen::Of(scene());
    pixel = Vec2(camera->WorldToScreenPoint(world, screen.width, screen.height));
  }
  UiSpace space = LayoutSpaceOf(*parent);
  Vec2 parentSize{space.rect.width, space.rect.height};
  Vec2 anchorMin = space.rect.Min() + anchorMin_ * parentSize;
  Vec2 anchorMax = space.rect.Min() + anchorMax_ * parentSize;
  Vec2 anchorPoint = anchorMin + (anchorMax - anchorMin) * pivot_;
  Vec2 scale{space.scale.x != 0.0f ? space.scale.x : 1.0f,
             space.scale.y != 0.0f ? space.scale.y : 1.0f};
  // Undoes the layout's arithmetic: with a 200 by 100 parent at scale 2 and offset 0 and centred
  // anchors, pixel (240, 100) is unit (120, 50), less the anchor point (100, 50), giving (20, 0).
  SetAnchoredPosition((pixel - space.offset) / scale - anchorPoint);
}

UiRect RectNode::ScreenRect() const {
  return LayoutSpaceOf(node()).PixelRect();
}

Canvas* RectNode::GetCanvas() const {
  return CanvasOf(node());
}

void RectNode::Awake() {
  Ui::Of(scene()).AddPart(*this);
  Relayout();
}

void RectNode::OnDestroy() {
  Ui::Of(scene()).RemovePart(*this);
}

void RectNode::Relayout() {
  if (GetCanvas()) Ui::Of(scene()).Relayout(node());
}

}  // namespace ink
