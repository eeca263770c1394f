#include "platform/ui/rect_node.h"

#include <vector>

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
  Apply();
}

void RectNode::SetAnchorMax(Vec2 anchor) {
  anchorMax_ = anchor;
  Apply();
}

void RectNode::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  Apply();
}

void RectNode::SetPivot(Vec2 pivot) {
  pivot_ = pivot;
  Apply();
}

void RectNode::SetAnchoredPosition(Vec2 position) {
  anchoredPosition_ = position;
  Apply();
}

void RectNode::SetSizeDelta(Vec2 size) {
  sizeDelta_ = size;
  Apply();
}

UiRect RectNode::ScreenRect() const {
  return LayoutSpaceOf(node()).PixelRect();
}

Canvas* RectNode::GetCanvas() const {
  return CanvasOf(node());
}

void RectNode::Awake() {
  Ui::Of(scene()).AddPart(*this);
  Apply();
}

void RectNode::OnDestroy() {
  Ui::Of(scene()).RemovePart(*this);
}

void RectNode::Apply() {
  if (GetCanvas()) Ui::Of(scene()).Relayout(node());
}

}  // namespace ink
