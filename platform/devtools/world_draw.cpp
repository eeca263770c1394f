/*
 * Projects world shapes through the main camera and adds them to an ImGui draw list. The
 * constructor reads the camera's matrices and viewport once, and the drawing methods share them.
 * Eye takes a point into the camera's space, where z grows forward, and Project takes it on to
 * ImGui's units. Line and Fill cut at the near plane between those two steps, Point and Text drop
 * an anchor behind it, and Polyline, Box and Sphere are made of Line calls.
 */
#include "platform/devtools/world_draw.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/camera.h"
#include "platform/scene/node.h"

namespace ink {
namespace {

ImU32 Color(Rgba c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// A little in front of the near plane, so that a cut point still projects.
constexpr float kNearMargin = 1e-3f;

}  // namespace

WorldDraw::WorldDraw(Scene& scene, ImDrawList& list, int width, int height, Vec2 pixelsPerUnit)
    : scene_(scene),
      list_(list),
      camera_(Camera::Main(scene)),
      height_(std::max(height, 1)),
      pixelsPerUnit_(pixelsPerUnit) {
  // Without a camera the members keep their defaults, and the drawing methods return before using
  // them.
  if (!camera_) return;
  const ViewportRect& v = camera_->viewport;
  // The viewport is in fractions of the frame: x 0.5 and width 0.5 of 1920 pixels give an origin
  // of 960 and a size of 960. The one pixel minimum keeps the aspect ratio below from dividing by
  // zero.
  origin_ = {v.x * float(width), v.y * float(height)};
  size_ = {std::max(v.width * float(width), 1.0f), std::max(v.height * float(height), 1.0f)};
  view_ = camera_->ViewMatrix();
  projection_ = camera_->ProjectionMatrix(size_.x / size_.y);
  near_ = camera_->nearClip + kNearMargin;
}

// Expects a point already tested or cut against near_. Pixels count up from the bottom and ImGui's
// units down from the top, hence the flip: in a full 800 by 600 viewport at one pixel per unit,
// ndc (0, 0.5) is pixel (400, 450) and lands at (400, 150).
Vec2 WorldDraw::Project(Vec3 eye) const {
  Vec4 clip = projection_ * Vec4(eye, 1.0f);
  Vec2 ndc = clip.w != 0.0f ? Vec2(clip) / clip.w : Vec2(0.0f);
  Vec2 pixel = origin_ + (ndc * 0.5f + 0.5f) * size_;
  return {pixel.x / pixelsPerUnit_.x, (float(height_) - pixel.y) / pixelsPerUnit_.y};
}

std::optional<Vec2> WorldDraw::ToScreen(Vec3 world) const {
  if (!camera_) return std::nullopt;
  Vec3 eye = Eye(world);
  if (eye.z < near_) return std::nullopt;
  return Project(eye);
}

void WorldDraw::Line(Vec3 a, Vec3 b, Rgba color, float thickness) {
  if (!camera_) return;
  Vec3 ea = Eye(a), eb = Eye(b);
  // Once this has passed, at most one end is behind the plane, so at most one cut below runs and
  // its divisor is not zero. With near_ at 0.5 and depths -0.5 and 1.5, the cut falls at 1.0 /
  // 2.0, halfway.
  if (ea.z < near_ && eb.z < near_) return;
  // Cut at the near plane: the part behind the camera would project mirrored.
  if (ea.z < near_) ea = glm::mix(ea, eb, (near_ - ea.z) / (eb.z - ea.z));
  if (eb.z < near_) eb = glm::mix(eb, ea, (near_ - eb.z) / (ea.z - eb.z));
  Vec2 pa = Project(ea), pb = Project(eb);
  list_.AddLine({pa.x, pa.y}, {pb.x, pb.y}, Color(color), thickness);
}

void WorldDraw::Polyline(std::span<const Vec3> points, Rgba color, bool closed, float thickness) {
  for (size_t i = 1; i < points.size(); ++i) Line(points[i - 1], points[i], color, thickness);
  // With two points the closing line would only repeat the first one.
  if (closed && points.size() > 2) Line(points.back(), points.front(), color, thickness);
}

void WorldDraw::Fill(std::span<const Vec3> polygon, Rgba color) {
  if (!camera_ || polygon.size() < 3) return;
  // The polygon cut to the part in front of the near plane, one edge at a time.
  std::vector<ImVec2> screen;
  screen.reserve(polygon.size() + 2);
  // Each edge adds its start if that is in front, then the crossing point if its ends lie on
  // different sides, which keeps the outline in order. A triangle with one corner behind becomes
  // four points.
  for (size_t i = 0; i < polygon.size(); ++i) {
    Vec3 a = Eye(polygon[i]), b = Eye(polygon[(i + 1) % polygon.size()]);
    if (a.z >= near_) {
      Vec2 p = Project(a);
      screen.push_back({p.x, p.y});
    }
    if ((a.z >= near_) != (b.z >= near_)) {
      Vec2 p = Project(glm::mix(a, b, (near_ - a.z) / (b.z - a.z)));
      screen.push_back({p.x, p.y});
    }
  }
  if (screen.size() >= 3)
    list_.AddConvexPolyFilled(screen.data(), int(screen.size()), Color(color));
}

// The radius is in ImGui's units, so the dot keeps its size at any distance.
void WorldDraw::Point(Vec3 p, float radius, Rgba color) {
  if (std::optional<Vec2> at = ToScreen(p))
    list_.AddCircleFilled({at->x, at->y}, radius, Color(color));
}

void WorldDraw::Text(Vec3 p, std::string_view text, Rgba color) {
  std::optional<Vec2> at = ToScreen(p);
  if (!at) return;
  // Both ends are passed because a string_view need not end in a null character.
  ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  // Centres the label over the point, with its lower edge 4 units above it.
  ImVec2 corner{at->x - size.x * 0.5f, at->y - size.y - 4.0f};
  // A dark backing keeps labels readable over any ground.
  list_.AddRectFilled({corner.x - 2, corner.y - 1}, {corner.x + size.x + 2, corner.y + size.y + 1},
                      IM_COL32(0, 0, 0, 160), 2.0f);
  list_.AddText(corner, Color(color), text.data(), text.data() + text.size());
}

void WorldDraw::Box(Vec3 centre, Quat rotation, Vec3 half, Rgba color) {
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the signs of x, y and z: 5, binary 101, is (+, -, +). The half extents
    // are applied before the rotation, along the box's own axes.
    Vec3 sign{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
    corners[i] = centre + rotation * (sign * half);
  }
  // Corners differing in one bit share an edge.
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Going only from a clear bit to a set one draws each of the twelve edges once.
      if (!(i & bit)) Line(corners[i], corners[i | bit], color);
    }
  }
}

void WorldDraw::Sphere(Vec3 centre, float radius, Rgba color) {
  constexpr int kSegments = 24;
  for (int axis = 0; axis < 3; ++axis) {
    Vec3 previous{0.0f};
    // Runs one step past the last segment to close the circle; the first step only records where
    // it starts.
    for (int s = 0; s <= kSegments; ++s) {
      float angle = float(s) / float(kSegments) * 6.2831853f;
      Vec3 local{0.0f};
      // The circle lies in the plane of the other two axes: axis 0 gives y and z, axis 2 gives x
      // and y.
      local[(axis + 1) % 3] = std::cos(angle) * radius;
      local[(axis + 2) % 3] = std::sin(angle) * radius;
      Vec3 point = centre + local;
      if (s > 0) Line(previous, point, color);
      previous = point;
    }
  }
}

}  // namespace ink
