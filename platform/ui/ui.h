// The screen-space UI of a scene: lays out every live canvas, routes the primary pointer to
// UI elements and fills the render world's overlay.
//
// In a frame: BeginFrame (after Input's) sends this frame's pointer events, in order, to the
// elements they hit as the screen last showed them, so Update already sees their effects;
// LateFrame (after tweens and LateUpdate) lays out and writes the overlay, back to front.
// Nothing is allocated per frame once the UI has been drawn once.
#pragma once

#include <memory>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_rect.h"

namespace ink {

class Button;
class Canvas;
class Component;
class Graphic;
class LandscapeRect;
class Node;
class Overlay;
class RectNode;
class Texture;
struct PointerEvent;

// The space a node lays its children out in, worked out now from its settings and its
// parents'; writes nothing.
UiSpace LayoutSpaceOf(Node& node);

class Ui : public SceneModule {
 public:
  // The scene's UI, added on first use (after the scene's Input, so input runs first).
  static Ui& Of(Scene& scene);

  explicit Ui(Scene& scene);
  ~Ui() override;

  void BeginFrame() override;
  void LateFrame() override;
  // A paused game still shows its interface and takes presses (the pause panel).
  bool RunsWhilePaused() const override { return true; }

  // Lays out every live canvas now and lists its graphics in draw order.
  void Layout();
  // The topmost live raycast target under a window pixel, by this frame's layout (made now if
  // the frame has none yet); null when there is none.
  Graphic* Raycast(Vec2 pixel);
  // The node whose handlers would take a press at this pixel.
  NodeRef HandlerAt(Vec2 pixel);

  // The atlas labels are drawn from; made on first use.
  const Texture& FontTexture();

  // Places `node` and everything below it against its parent now (rect node setters).
  void Relayout(Node& node);

  // Canvases register while live.
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  // Landscape placements register while enabled; each layout applies them first, as a window
  // may be turned at any time, paused or not.
  void AddLandscape(LandscapeRect* rect);
  void RemoveLandscape(LandscapeRect* rect);
  // Rect nodes, canvases, graphics and buttons register from Awake to OnDestroy, so the
  // layout finds a node's parts without searching its components.
  void AddPart(Component& component);
  void RemovePart(Component& component);

 private:
  struct Parts {
    uint32_t generation = 0;  // of the node these belong to
    RectNode* rect = nullptr;
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    std::vector<Graphic*> graphics;
  };
  struct DrawItem {
    Graphic* graphic;
    Rgba tint;
  };

  // Sets the canvas node's transform; returns the canvas's space.
  UiSpace PlaceCanvas(Canvas& canvas);
  // Sets the node's local position from its rectangle; returns the node's space.
  UiSpace PlaceNode(Node& node, const UiSpace& parent);
  // Gives the graphics at and below `node` their rectangles, placing the nodes below; with
  // `collect`, lists the live graphics of active nodes for drawing.
  void LayoutTree(Node& node, const UiSpace& space, Rgba tint, bool collect);
  void Route(const PointerEvent& event);
  void Send(NodeRef target, void (PointerHandler::*call)(const PointerEventData&),
            const PointerEventData& data);
  void Draw(Overlay& overlay);
  const Parts* PartsOf(const Node& node) const;

  Scene& scene_;
  std::vector<Parts> parts_;  // by node index
  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> ordered_;
  std::vector<LandscapeRect*> landscapes_;
  std::vector<DrawItem> drawList_;
  std::vector<ComponentRef> handlers_;
  std::unique_ptr<Texture> fontTexture_;

  long listedFrame_ = -1;  // the frame drawList_ was made in
  NodeRef pressTarget_;
  bool pressed_ = false;
  Vec2 pressPosition_{0.0f};
  Vec2 lastPosition_{0.0f};
};

}  // namespace ink
