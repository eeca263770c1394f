// Lines, points, filled polygons and labels placed in the world and drawn over the frame as
// the main camera sees them: what the overlay's views draw with. Shapes behind the camera are
// cut at its near plane; nothing is drawn while the scene has no main camera.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/scene/math.h"

struct ImDrawList;

namespace ink {

class Camera;
class Scene;

class WorldDraw {
 public:
  // Onto `list` (ImGui's units, top left origin), for a frame of width x height pixels that
  // ImGui shows at `pixelsPerUnit`.
  WorldDraw(Scene& scene, ImDrawList& list, int width, int height, Vec2 pixelsPerUnit);

  Scene& scene() const { return scene_; }
  bool HasCamera() const { return camera_ != nullptr; }

  void Line(Vec3 a, Vec3 b, Rgba color, float thickness = 1.0f);
  void Polyline(std::span<const Vec3> points, Rgba color, bool closed, float thickness = 1.0f);
  // A convex polygon, filled.
  void Fill(std::span<const Vec3> polygon, Rgba color);
  void Point(Vec3 p, float radius, Rgba color);
  void Text(Vec3 p, std::string_view text, Rgba color);
  // A world box's twelve edges: `centre` and half extents along the axes of `rotation`.
  void Box(Vec3 centre, Quat rotation, Vec3 half, Rgba color);
  // Three great circles.
  void Sphere(Vec3 centre, float radius, Rgba color);

  // Where a world point shows, in ImGui's units; nothing when it lies behind the near plane.
  std::optional<Vec2> ToScreen(Vec3 world) const;

 private:
  Vec3 Eye(Vec3 world) const { return Vec3(view_ * Vec4(world, 1.0f)); }
  Vec2 Project(Vec3 eye) const;

  Scene& scene_;
  ImDrawList& list_;
  const Camera* camera_ = nullptr;
  Mat4 view_{1.0f}, projection_{1.0f};
  float near_ = 0.3f;
  Vec2 origin_{0.0f}, size_{1.0f};  // the camera's viewport, in pixels
  int height_ = 1;
  Vec2 pixelsPerUnit_{1.0f};
};

}  // namespace ink
