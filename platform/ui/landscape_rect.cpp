/*
 * Switches a rect node between two placements as the screen turns. Awake copies the RectNode's own
 * settings as the upright placement, and OnEnable registers with the Ui, whose layout then calls
 * Apply on each pass. Apply writes through the RectNode's setters only when the shape flips.
 */
#include "platform/ui/landscape_rect.h"

#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/rect_node.h"
#include "platform/ui/ui.h"

namespace ink {

void LandscapeRect::Fields(FieldVisitor& v) {
  v("anchorMin", anchorMin);
  v("anchorMax", anchorMax);
  v("pivot", pivot);
  v("anchoredPosition", anchoredPosition);
  v("sizeDelta", sizeDelta);
}

void LandscapeRect::Awake() {
  if (const RectNode* rect = node().GetComponent<RectNode>()) {
    upright_ = {rect->AnchorMin(), rect->AnchorMax(), rect->Pivot(), rect->AnchoredPosition(),
                rect->SizeDelta()};
  }
}

void LandscapeRect::OnEnable() {
  Ui::Of(scene()).AddLandscape(this);
  Apply();
}

void LandscapeRect::OnDisable() {
  Ui::Of(scene()).RemoveLandscape(this);
}

void LandscapeRect::Apply() {
  RectNode* rect = node().GetComponent<RectNode>();
  if (!rect) return;
  const Screen& screen = Screen::Of(scene());
  const bool landscape = screen.width > screen.height;
  // applied_ starts false, so a screen that begins upright leaves the node untouched. A square
  // screen counts as upright.
  if (landscape == applied_) return;
  applied_ = landscape;
  const Placement p =
      landscape ? Placement{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta} : upright_;
  rect->SetAnchors(p.anchorMin, p.anchorMax);
  rect->SetPivot(p.pivot);
  rect->SetAnchoredPosition(p.anchoredPosition);
  rect->SetSizeDelta(p.sizeDelta);
}

}  // namespace ink
