// Layout, pointer routing and overlay filling of the screen-space UI.
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/render/render_world.h"
#include "platform/render/screen.h"
#include "platform/render/texture.h"
#include "platform/scene/node.h"
#include "platform/services/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/landscape_rect.h"
#include "platform/ui/rect_node.h"

namespace ink {

namespace {

Rgba Multiply(const Rgba& a, const Rgba& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The space of a canvas in its own units, with the origin at its bottom left corner: 1080 by 1920
// pixels at scale factor 2 become 540 by 960 units with the pivot at (270, 480). The offset and
// scale lead back to window pixels.
UiSpace CanvasSpace(const Canvas& canvas) {
  UiRect pixels = canvas.PixelRect();
  float s = canvas.ScaleFactor();
  UiSpace space;
  space.rect = {0.0f, 0.0f, pixels.width / s, pixels.height / s};
  space.pivot = space.rect.Center();
  space.offset = pixels.Min();
  space.scale = Vec2(s);
  return space;
}

// Works out a node's space from its parent's, writing nothing. Along one axis, a parent from 0 to
// 200 with anchors 0.25 and 0.75, sizeDelta 20, pivot 0.5 and anchored position 10 gives an anchor
// span of 50 to 150, a size of 120, a pivot point of 110 and a rectangle from 50 to 170.
UiSpace PlaceRect(const UiSpace& parent, const RectNode* rect, Vec3 localScale) {
  UiSpace space;
  Vec2 pivotPoint = parent.pivot;
  if (rect) {
    Vec2 parentSize{parent.rect.width, parent.rect.height};
    Vec2 anchorMin = parent.rect.Min() + rect->AnchorMin() * parentSize;
    Vec2 anchorMax = parent.rect.Min() + rect->AnchorMax() * parentSize;
    // A size that would turn negative (stretched anchors, a large negative sizeDelta) is none.
    Vec2 size = glm::max(anchorMax - anchorMin + rect->SizeDelta(), Vec2(0.0f));
    pivotPoint = anchorMin + (anchorMax - anchorMin) * rect->Pivot() + rect->AnchoredPosition();
    Vec2 min = pivotPoint - size * rect->Pivot();
    space.rect = {min.x, min.y, size.x, size.y};
  } else {
    // A plain node stands in for its parent's rectangle, scaled about the parent's pivot.
    space.rect = parent.rect;
  }
  // pixel = parent(pivot + (p - pivot) * s) for points p of this node's space.
  Vec2 s{localScale.x, localScale.y};
  space.pivot = pivotPoint;
  space.scale = parent.scale * s;
  // The offset makes up for scaling about the pivot rather than the origin. With parent scale 2,
  // parent offset 0, pivot 100 and s 0.5, the scale is 1 and the offset 100, so the pivot stays at
  // pixel 200, where the parent had it.
  space.offset = parent.offset + parent.scale * pivotPoint * (Vec2(1.0f) - s);
  return space;
}

}  // namespace

// Climbs to the nearest enabled canvas, or to the root, then places each node on the way back
// down. It reads the components' current settings and moves nothing, so the result is right even
// before the next layout.
UiSpace LayoutSpaceOf(Node& node) {
  Canvas* canvas = node.GetComponent<Canvas>();
  if (canvas && canvas->Enabled()) return CanvasSpace(*canvas);
  Node* parent = node.scene().Get(node.Parent());
  UiSpace parentSpace;
  if (parent) {
    parentSpace = LayoutSpaceOf(*parent);
  } else {
    // Outside any canvas: the whole screen at one pixel a unit.
    const Screen& screen = Screen::Of(node.scene());
    parentSpace.rect = {0.0f, 0.0f, float(screen.width), float(screen.height)};
    parentSpace.pivot = parentSpace.rect.Center();
  }
  return PlaceRect(parentSpace, node.GetComponent<RectNode>(), node.LocalScale());
}

Ui& Ui::Of(Scene& scene) {
  if (Ui* ui = scene.module<Ui>()) return *ui;
  Input::Of(scene);
  return scene.AddModule(std::make_unique<Ui>(scene));
}

Ui::Ui(Scene& scene) : scene_(scene) {}

Ui::~Ui() = default;

void Ui::AddCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) {
    canvases_.push_back(canvas);
  }
}

void Ui::RemoveCanvas(Canvas* canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
  drawList_.clear();  // it may have listed this canvas's graphics
  // No frame matches -1, so the next Raycast lays out again instead of searching the emptied list.
  listedFrame_ = -1;
}

void Ui::AddLandscape(LandscapeRect* rect) {
  if (std::find(landscapes_.begin(), landscapes_.end(), rect) == landscapes_.end()) {
    landscapes_.push_back(rect);
  }
}

void Ui::RemoveLandscape(LandscapeRect* rect) {
  std::erase(landscapes_, rect);
}

// Lays out before routing, so that events hit what is in place now. A frame without pointer events
// skips this and leaves the layout to LateFrame.
void Ui::BeginFrame() {
  const Input& input = Input::Of(scene_);
  if (input.FrameEvents().empty()) return;
  Layout();
  for (const PointerEvent& event : input.FrameEvents()) Route(event);
}

// Lays out again so that what changed during the frame is drawn in its new place, then refills the
// overlay from empty.
void Ui::LateFrame() {
  Layout();
  Overlay& overlay = RenderWorld::Of(scene_).overlay;
  overlay.Clear();
  Draw(overlay);
}

// Moves the canvas's node to its place in the scene and returns its space, which stays in window
// pixels in either render mode. An overlay canvas sits at its centre pixel with its scale factor
// as node scale; a camera canvas sits planeDistance in front of the camera, turned with it.
UiSpace Ui::PlaceCanvas(Canvas& canvas) {
  UiSpace space = CanvasSpace(canvas);
  Node& node = canvas.node();
  Vec2 center = space.ToPixels(space.pivot);
  float s = space.scale.x;
  Vec3 position{center, 0.0f};
  Quat rotation = kQuatIdentity;
  Vec3 scale(s);
  if (canvas.renderMode == RenderMode::ScreenSpaceCamera) {
    Camera* camera = canvas.PlacingCamera();
    if (camera) {
      const Screen& screen = Screen::Of(scene_);
      const Node& eye = camera->node();
      UiRect pixels = canvas.PixelRect();
      float d = canvas.planeDistance;
      // World units per window pixel on the plane.
      float perPixel =
          camera->orthographic
              ? 2.0f * camera->orthographicSize / pixels.height
              : 2.0f * d *
                    std::tan(glm::radians(camera->VerticalFieldOfView(
                                 pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f)) *
                             0.5f) /
                    pixels.height;
      position = camera->ScreenToWorldPoint(center, d, screen.width, screen.height);
      rotation = eye.Rotation();
      // A canvas of zero height divides by zero above; its scale becomes 0 rather than infinite or
      // NaN.
      scale = Vec3(s * (std::isfinite(perPixel) ? perPixel : 0.0f));
    } else if (!canvas.warnedNoCamera_) {
      canvas.warnedNoCamera_ = true;
      scene_.log().Warning("ui", "canvas \"" + node.Name() +
                                     "\" is placed in front of a camera but has no live "
                                     "worldCamera; drawing it as an overlay");
    }
  }
  if (node.Position() != position || node.Rotation() != rotation) {
    node.SetPositionAndRotation(position, rotation);
  }
  if (node.LocalScale() != scale) node.SetLocalScale(scale);
  return space;
}

void Ui::Layout() {
  // Placements come first, as they change the rectangles that the walk below reads.
  for (LandscapeRect* rect : landscapes_) rect->Apply();
  drawList_.clear();
  listedFrame_ = scene_.time().FrameCount();
  // Insertion sort: stable, in place (std::stable_sort takes a buffer each call), and there
  // are only ever a few canvases.
  ordered_.assign(canvases_.begin(), canvases_.end());
  for (size_t i = 1; i < ordered_.size(); ++i) {
    // The strict comparison keeps canvases of equal order as they were added: orders 2, 0, 2
    // become 0, 2, 2 with the first 2 still ahead of the other.
    for (size_t j = i; j > 0 && ordered_[j]->sortingOrder < ordered_[j - 1]->sortingOrder; --j) {
      std::swap(ordered_[j], ordered_[j - 1]);
    }
  }
  for (Canvas* canvas : ordered_) {
    LayoutTree(canvas->node(), PlaceCanvas(*canvas), Rgba{1.0f, 1.0f, 1.0f, 1.0f}, true);
  }
}

// Places a node below a canvas and moves it to match: a pivot at 110 under a parent pivot at 100
// gives a local x of 10. The local z is kept, and an unchanged position is not written again.
UiSpace Ui::PlaceNode(Node& node, const UiSpace& parent) {
  const Parts* parts = PartsOf(node);
  UiSpace space = PlaceRect(parent, parts ? parts->rect : nullptr, node.LocalScale());
  Vec3 local = node.LocalPosition();
  Vec2 offset = space.pivot - parent.pivot;
  if (local.x != offset.x || local.y != offset.y) node.SetLocalPosition({offset, local.z});
  return space;
}

// Hands each graphic its pixel rectangle, parents before children, and with `collect` also appends
// the live ones to drawList_, so later entries lie on top. The tint is passed by value: a pressed
// button colours its own node and everything below it, but not its siblings.
void Ui::LayoutTree(Node& node, const UiSpace& space, Rgba tint, bool collect) {
  if (const Parts* parts = PartsOf(node)) {
    if (parts->button && parts->button->IsLive() && parts->button->IsPressed()) {
      tint = Multiply(tint, parts->button->pressedTint);
    }
    UiRect pixels = space.PixelRect();
    for (Graphic* graphic : parts->graphics) {
      graphic->rect_ = pixels;
      graphic->pixelScale_ = space.scale;
      // A tree whose destruction is pending is gone from view, and from the pointer, already.
      if (collect && graphic->IsLive() && !node.IsBeingDestroyed()) {
        drawList_.push_back({graphic, tint});
      }
    }
  }
  for (NodeRef childRef : node.Children()) {
    Node* child = scene_.Get(childRef);
    // Inactive children are skipped only when collecting. A relayout from a setter places them
    // too, so a hidden panel can be measured before it is shown.
    if (!child || (collect && !child->ActiveSelf())) continue;
    // A canvas inside another is a root of its own, laid out and drawn in its own turn.
    const Parts* parts = PartsOf(*child);
    if (parts && parts->canvas && parts->canvas->Enabled()) continue;
    LayoutTree(*child, PlaceNode(*child, space), tint, collect);
  }
}

// Entries are indexed by node slot, and the generation tells whether the entry belongs to this
// node or to an earlier one in the same slot. The pointer holds only until AddPart next grows
// parts_.
const Ui::Parts* Ui::PartsOf(const Node& node) const {
  NodeRef ref = node.Ref();
  if (ref.index >= parts_.size() || parts_[ref.index].generation != ref.generation) return nullptr;
  return &parts_[ref.index];
}

void Ui::AddPart(Component& c) {
  NodeRef ref = c.NodeHandle();
  if (ref.index >= parts_.size()) parts_.resize(ref.index + 1);
  Parts& parts = parts_[ref.index];
  // A slot taken over by a new node starts empty, dropping the pointers left from the old one.
  if (parts.generation != ref.generation) parts = Parts{ref.generation};
  if (auto* rect = dynamic_cast<RectNode*>(&c)) parts.rect = rect;
  if (auto* canvas = dynamic_cast<Canvas*>(&c)) parts.canvas = canvas;
  if (auto* button = dynamic_cast<Button*>(&c)) parts.button = button;
  if (auto* graphic = dynamic_cast<Graphic*>(&c)) parts.graphics.push_back(graphic);
}

void Ui::RemovePart(Component& c) {
  NodeRef ref = c.NodeHandle();
  // A removal that arrives after the slot has passed to another node must not touch that node's
  // entry.
  if (ref.index >= parts_.size() || parts_[ref.index].generation != ref.generation) return;
  Parts& parts = parts_[ref.index];
  if (parts.rect == &c) parts.rect = nullptr;
  if (parts.canvas == &c) parts.canvas = nullptr;
  if (parts.button == &c) parts.button = nullptr;
  std::erase(parts.graphics, &c);
  drawList_.clear();  // it may be listed
  listedFrame_ = -1;
}

// Places one node and its subtree at once, for the RectNode setters. Nothing is collected, so
// drawList_ keeps its entries, order and tints while the graphics in it get their new rectangles.
void Ui::Relayout(Node& node) {
  if (!CanvasOf(node)) return;
  Canvas* own = node.GetComponent<Canvas>();
  if (own && own->Enabled()) {
    LayoutTree(node, PlaceCanvas(*own), Rgba{1.0f, 1.0f, 1.0f, 1.0f}, false);
    return;
  }
  Node& parent = *scene_.Get(node.Parent());  // there is a canvas above, so a parent
  // Called for its effect on the canvas's node, whose position and scale the nodes below inherit;
  // the returned space is not needed, as LayoutSpaceOf works out the parent's own.
  PlaceCanvas(*CanvasOf(parent));
  LayoutTree(node, PlaceNode(node, LayoutSpaceOf(parent)), Rgba{1.0f, 1.0f, 1.0f, 1.0f}, false);
}

Graphic* Ui::Raycast(Vec2 pixel) {
  // A list from an earlier frame may name graphics that have been destroyed since.
  if (listedFrame_ != scene_.time().FrameCount()) Layout();
  // The last graphic drawn is on top, so the search runs backwards. Liveness is checked again
  // because a graphic may have been disabled since it was listed.
  for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it) {
    Graphic* g = it->graphic;
    if (g->raycastTarget && g->IsLive() && g->DrawnRect().Contains(pixel)) return g;
  }
  return nullptr;
}

// Only the topmost graphic counts: if no node from it up to its canvas has a live handler, the
// result is null and nothing beneath is tried.
NodeRef Ui::HandlerAt(Vec2 pixel) {
  Graphic* hit = Raycast(pixel);
  if (!hit) return {};
  for (Node* n = &hit->node(); n; n = scene_.Get(n->Parent())) {
    for (const auto& component : n->Components()) {
      if (dynamic_cast<PointerHandler*>(component.get()) && component->IsLive()) return n->Ref();
    }
    // Checked after the handlers, so those on the canvas's own node still get their turn.
    if (n->GetComponent<Canvas>()) break;
  }
  return {};
}

void Ui::Send(NodeRef target, void (PointerHandler::*call)(const PointerEventData&),
              const PointerEventData& data) {
  Node* node = scene_.Get(target);
  if (!node) return;
  // Handlers may add or remove components while they run: collect first, look each up again.
  handlers_.clear();
  for (const auto& component : node->Components()) {
    if (dynamic_cast<PointerHandler*>(component.get())) handlers_.push_back(component->Handle());
  }
  for (size_t i = 0; i < handlers_.size(); ++i) {
    auto* handler = dynamic_cast<PointerHandler*>(scene_.GetComponent(handlers_[i]));
    // A handler that an earlier one removed or disabled is passed over.
    if (handler && handler->IsLive()) (handler->*call)(data);
  }
}

// Keeps one press at a time in pressed_, pressTarget_, pressPosition_ and lastPosition_. A down at
// (10, 10), a move to (14, 10) and an up at (15, 10) give deltas of 4 and 1 in x, all with press
// position (10, 10).
void Ui::Route(const PointerEvent& event) {
  PointerEventData data;
  data.position = event.position;
  switch (event.phase) {
    case PointerPhase::Down:
      // Set even when nothing is hit, so the press keeps its null target and does not start
      // dragging whatever the pointer passes over later.
      pressed_ = true;
      pressTarget_ = HandlerAt(event.position);
      pressPosition_ = lastPosition_ = event.position;
      data.pressPosition = event.position;
      data.pressTarget = data.currentTarget = pressTarget_;
      Send(pressTarget_, &PointerHandler::OnPointerDown, data);
      break;
    case PointerPhase::Move:
      if (!pressed_ || event.position == lastPosition_) return;
      data.delta = event.position - lastPosition_;
      data.pressPosition = pressPosition_;
      data.pressTarget = pressTarget_;
      data.currentTarget = HandlerAt(event.position);
      lastPosition_ = event.position;
      Send(pressTarget_, &PointerHandler::OnDrag, data);
      break;
    case PointerPhase::Up: {
      if (!pressed_) return;
      pressed_ = false;
      data.delta = event.position - lastPosition_;
      data.pressPosition = pressPosition_;
      data.pressTarget = pressTarget_;
      data.currentTarget = HandlerAt(event.position);
      NodeRef target = pressTarget_;
      // The press is over before any handler runs; the local copy still names the node for the up
      // and the click.
      pressTarget_ = {};
      Send(target, &PointerHandler::OnPointerUp, data);
      // Two null targets compare equal, so without the null test a press and release over nothing
      // would pass for a click.
      if (!target.IsNull() && data.currentTarget == target) {
        Send(target, &PointerHandler::OnPointerClick, data);
      }
      break;
    }
  }
}

const Texture& Ui::FontTexture() {
  // Made on the first call and kept for later ones.
  if (!fontTexture_) fontTexture_ = Font::Builtin().MakeTexture();
  return *fontTexture_;
}

// Paints in list order, back to front. The tint dates from the layout but the graphic's colour is
// read now. When their product has zero alpha, Draw is not called at all, so a label's outline and
// plate vanish with it.
void Ui::Draw(Overlay& overlay) {
  for (const DrawItem& item : drawList_) {
    Rgba color = Multiply(item.graphic->color, item.tint);
    if (color.a > 0.0f) item.graphic->Draw(*this, overlay, color);
  }
}

}  // namespace ink
