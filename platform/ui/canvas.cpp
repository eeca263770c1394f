/*
 * Works out which camera, pixel area and scale a canvas uses, and registers it with the scene's
 * Ui. PlacingCamera feeds PixelRect, which feeds ScaleFactor; none of them caches, so each call
 * reflects the current screen, camera and scaler. Awake pairs with OnDestroy, and OnEnable with
 * OnDisable.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace ink {

void Canvas::Fields(FieldVisitor& v) {
  v("renderMode", renderMode);
  v("worldCamera", worldCamera);
  v("planeDistance", planeDistance, FieldRange{1e-3, 1e6});
  v("sortingOrder", sortingOrder);
}

// The walk starts at the node itself and passes over disabled canvases, so their nodes fall to an
// enabled one further up.
Canvas* CanvasOf(const Node& node) {
  for (const Node* n = &node; n; n = n->scene().Get(n->Parent())) {
    if (Canvas* canvas = n->GetComponent<Canvas>(); canvas && canvas->Enabled()) return canvas;
  }
  return nullptr;
}

Camera* Canvas::PlacingCamera() const {
  if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
  Camera* camera = scene().Get(worldCamera);
  // Enabled and active rather than live: a canvas built in the same copy as its camera lays
  // itself out while that copy is still waking, before anything in it is live.
  return camera && camera->Enabled() && camera->node().ActiveInHierarchy() ? camera : nullptr;
}

UiRect Canvas::PixelRect() const {
  const Screen& screen = Screen::Of(scene());
  UiRect pixels{0.0f, 0.0f, float(screen.width), float(screen.height)};
  if (const Camera* camera = PlacingCamera()) {
    const ViewportRect& view = camera->viewport;
    // The viewport is in fractions of the screen: x 0.5 and width 0.5 in a 1000-pixel-wide window
    // start at 500 and span 500.
    pixels = {view.x * pixels.width, view.y * pixels.height, view.width * pixels.width,
              view.height * pixels.height};
  }
  return pixels;
}

float Canvas::ScaleFactor() const {
  const CanvasScaler* scaler = node().GetComponent<CanvasScaler>();
  if (!scaler || !scaler->Enabled()) return 1.0f;
  UiRect pixels = PixelRect();
  return scaler->ScaleFactor({pixels.width, pixels.height});
}

void Canvas::Awake() {
  Ui::Of(scene()).AddPart(*this);
}

void Canvas::OnDestroy() {
  Ui::Of(scene()).RemovePart(*this);
}

void Canvas::OnEnable() {
  Ui::Of(scene()).AddCanvas(this);
}

void Canvas::OnDisable() {
  Ui::Of(scene()).RemoveCanvas(this);
}

void CanvasScaler::Fields(FieldVisitor& v) {
  v("referenceResolution", referenceResolution);
  v("matchWidthOrHeight", matchWidthOrHeight, FieldRange{0, 1});
}

float CanvasScaler::ScaleFactor(Vec2 pixels) const {
  // Negated as a whole so that NaN sizes also give 1; the logs below need positive ratios.
  if (!(pixels.x > 0.0f && pixels.y > 0.0f && referenceResolution.x > 0.0f &&
        referenceResolution.y > 0.0f)) {
    return 1.0f;
  }
  float match = Clamp01(matchWidthOrHeight);
  // Blending logs lets opposite changes cancel: twice the reference width and half its height at
  // match 0.5 give exp(0) = 1.
  float logWidth = std::log(pixels.x / referenceResolution.x);
  float logHeight = std::log(pixels.y / referenceResolution.y);
  return std::exp(Lerp(logWidth, logHeight, match));
}

}  // namespace ink
