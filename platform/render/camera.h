// A camera: where the scene is seen from (its node's world transform, looking along +z),
// how (perspective or orthographic) and onto which part of the screen. Cameras draw in order
// of `depth`, the lowest first; one that does not clear draws over the ones before it. Each
// draws the renderers and particles whose node layer is in its culling mask.
#pragma once

#include "platform/content/fields.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

// Sky clears like SolidColor, then draws a gradient from the background colour overhead to
// the light's fog colour at the horizon, and a haze below it where the ground has ended.
enum class CameraClear : int32_t { SolidColor = 0, DepthOnly = 1, Nothing = 2, Sky = 3 };

template <>
struct EnumNames<CameraClear> {
  static constexpr std::string_view names[] = {"SolidColor", "DepthOnly", "Nothing", "Sky"};
};

// Part of the screen as fractions of its width and height, origin bottom left.
struct ViewportRect {
  float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
  void Fields(FieldVisitor& v) {
    v("x", x);
    v("y", y);
    v("width", width);
    v("height", height);
  }
};

class Camera : public Component {
  INK_COMPONENT(Camera)
 public:
  Rgba backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  CameraClear clear = CameraClear::SolidColor;
  bool orthographic = false;
  float fieldOfView = 60.0f;  // vertical, degrees
  // Below this viewport aspect (width / height) the vertical field of view opens up, so that
  // the view stays as wide as it is at this aspect: a long, narrow phone sees more above and
  // below rather than less at the sides. 0: the vertical field holds on any shape.
  float keepWidthBelowAspect = 0.0f;
  float orthographicSize = 5.0f;  // half the view's height in world units
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float depth = 0.0f;
  ViewportRect viewport;
  // The node layers it draws, a bit each (layer n is 1 << n); all of them by default.
  int32_t cullingMask = -1;
  // World-space offset of the drawn view from the node, for a shake of the picture alone:
  // screen points and rays (the aim, the interface) keep reading the node. Run-time only.
  Vec3 drawOffset{0.0f};

  void Fields(FieldVisitor& v) override;

  // The scene's main camera: the live camera on a node tagged "MainCamera" (of several, the
  // one drawn first), or null.
  static Camera* Main(Scene& scene);

  // The viewport's width / height on a screen of that size (1 when it has no height).
  float Aspect(int screenWidth, int screenHeight) const;
  // The vertical field of view, in degrees, the camera draws with at that aspect.
  float VerticalFieldOfView(float aspect) const;
  // For a target of that aspect (width / height of the viewport).
  Mat4 ProjectionMatrix(float aspect) const;
  // World to camera space: the node's world transform inverted (+z stays forward).
  Mat4 ViewMatrix() const;
  // The view the picture is drawn with: ViewMatrix moved by drawOffset.
  Mat4 DrawViewMatrix() const;
  // A world point to window pixels (origin bottom left) and depth in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world, int screenWidth, int screenHeight) const;
  // The world point at `distance` in front of the camera under window pixel `screen`.
  Vec3 ScreenToWorldPoint(Vec2 screen, float distance, int screenWidth, int screenHeight) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ink
