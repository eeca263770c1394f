// A canvas: the root of a tree of UI nodes drawn over the screen. ScreenSpaceOverlay places
// the tree in window pixels; ScreenSpaceCamera places it on a plane `planeDistance` in front
// of `worldCamera`, sized to exactly fill that camera's view, so a UI node's world position is
// the scene point under it (the cannon aims at its marker's). Either way the canvas is drawn
// the same, over everything, canvases in order of `sortingOrder`. Keep canvases at the root of
// the scene: the UI sets the canvas node's transform. A node under a canvas without a RectNode
// stands for its parent's rectangle (the UI keeps it at the parent's pivot); a canvas inside
// another is a root of its own.
#pragma once

#include "platform/content/fields.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_rect.h"

namespace ink {

class Node;

enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

template <>
struct EnumNames<RenderMode> {
  static constexpr std::string_view names[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera"};
};

class Canvas : public Component {
  INK_COMPONENT(Canvas)
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100.0f;
  int32_t sortingOrder = 0;

  void Fields(FieldVisitor& v) override;

  // The camera the canvas is placed in front of: null for an overlay, and for a camera
  // canvas whose camera is missing, disabled or inactive (it then falls back to an overlay).
  Camera* PlacingCamera() const;
  // The window pixels the canvas covers: the screen, or its camera's viewport.
  UiRect PixelRect() const;
  // Window pixels per canvas unit: the scaler's on the same node, else 1.
  float ScaleFactor() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Ui;
  bool warnedNoCamera_ = false;
};

// The canvas a node is drawn on: the nearest enabled one at or above it; null outside any.
Canvas* CanvasOf(const Node& node);

// How canvas units grow with the window: a layout made for `referenceResolution` keeps its
// proportions, matching the window's width (0), its height (1) or a logarithmic blend.
class CanvasScaler : public Component {
  INK_COMPONENT(CanvasScaler)
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;

  void Fields(FieldVisitor& v) override;

  // exp(lerp(log(w / refW), log(h / refH), match)) for a canvas of `pixels`; 1 for an empty
  // window, which has no meaningful scale.
  float ScaleFactor(Vec2 pixels) const;
};

}  // namespace ink
