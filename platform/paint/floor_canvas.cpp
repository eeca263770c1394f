// Placement: every mode comes down to a texture coordinate of the floor's mesh, found on its
// triangles in world space (so a scaled or turned floor places paint where it is seen), and
// then to one stamp.
#include "platform/paint/floor_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/paint/brush.h"
#include "platform/paint/brush_mask.h"
#include "platform/paint/brush_stamp.h"
#include "platform/physics/raycast_hit.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"

namespace ink {
namespace {

constexpr int32_t kMinResolution = 16;
constexpr int32_t kMaxResolution = 2048;

// Red goes in the lowest byte and alpha in the highest, the order in which Reset takes the bytes
// out again. Opaque red, for example, gives 0xff0000ff.
uint32_t TexelValue(const Rgba& color) {
  uint8_t bytes[4];
  PackRgba(color, bytes);
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

// Barycentric weights (of b and c; a's is 1 - v - w) of a point in the plane of a triangle.
bool PlaneWeights(Vec3 p, Vec3 a, Vec3 b, Vec3 c, float& v, float& w) {
  // Solves for p - a as a mix of the two edges by least squares, so any height of p above the
  // plane drops out. With a = (0,0,0), b = (2,0,0), c = (0,0,2) and p = (1,0.03,0.5), denom is 16,
  // v is 8/16 = 0.5 and w is 4/16 = 0.25.
  Vec3 e0 = b - a, e1 = c - a, e2 = p - a;
  float d00 = glm::dot(e0, e0), d01 = glm::dot(e0, e1), d11 = glm::dot(e1, e1);
  float d20 = glm::dot(e2, e0), d21 = glm::dot(e2, e1);
  float denom = d00 * d11 - d01 * d01;
  // denom is zero when the edges are parallel or one has no length. The negated test also turns
  // away NaN.
  if (!(std::fabs(denom) > 0.0f)) return false;
  v = (d11 * d20 - d01 * d21) / denom;
  w = (d00 * d21 - d01 * d20) / denom;
  return true;
}

// The point of triangle abc closest to p, as barycentric weights of b and c (Ericson,
// Real-Time Collision Detection, 5.1.5).
void ClosestWeights(Vec3 p, Vec3 a, Vec3 b, Vec3 c, float& v, float& w) {
  // Rules out the corners and edges in turn; what remains lies over the inside. Each early return
  // relies on the dot products taken so far, so the tests cannot be reordered freely.
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return void(v = w = 0.0f);
  Vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return void((v = 1.0f, w = 0.0f));
  float vc = d1 * d4 - d3 * d2;
  // d1 - d3 is the squared length of ab, which makes v the fraction of the way from a to b.
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return void((v = d1 / (d1 - d3), w = 0.0f));
  Vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return void((v = 0.0f, w = 1.0f));
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return void((v = 0.0f, w = d2 / (d2 - d6)));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
    // The two differences are p's extent along bc measured from b and from c. They add up to the
    // squared length of bc, so w runs from 0 at b to 1 at c.
    w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    v = 1.0f - w;
    return;
  }
  float denom = 1.0f / (va + vb + vc);
  v = vb * denom;
  w = vc * denom;
}

bool InUnitSquare(Vec2 uv) {
  return uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f;
}

// Interpolated coordinates may step a hair past 0..1 on the mesh's rim; only that much is
// pulled back, so a mesh with tiled coordinates still fails beyond the canvas.
Vec2 SnapToUnitSquare(Vec2 uv) {
  // With this slack 1.00005 becomes 1, while 1.2 is left alone and PaintAtUv refuses it.
  constexpr float kSlack = 1e-4f;
  auto snap = [](float t) {
    return t < 0.0f && t > -kSlack ? 0.0f : (t > 1.0f && t < 1.0f + kSlack ? 1.0f : t);
  };
  return {snap(uv.x), snap(uv.y)};
}

}  // namespace

void FloorCanvas::Fields(FieldVisitor& v) {
  v("resolution", resolution, FieldRange{kMinResolution, kMaxResolution});
  v("unpaintedColor", unpaintedColor);
  v("erase", erase);
}

void FloorCanvas::Awake() {
  // The field is public and can be set without passing the visitor's range, so it is clamped again
  // here. The canvas keeps this size afterwards, whatever resolution is set to later.
  int32_t side = std::clamp(resolution, kMinResolution, kMaxResolution);
  image_ = std::make_shared<Texture>(side, side, TexelValue(unpaintedColor));
  image_->clampToEdge = true;
  AttachToRenderer();
}

void FloorCanvas::OnEnable() {
  AttachToRenderer();
}

void FloorCanvas::AttachToRenderer() {
  auto* renderer = node().GetComponent<MeshRenderer>();
  // A missing renderer or canvas is no error: Start, OnEnable, Reset and each successful paint
  // call try again.
  if (!renderer || !image_) return;
  Material& material = renderer->MaterialInstance(0);
  if (material.image != image_) material.image = image_;
}

void FloorCanvas::Reset() {
  // Before Awake there is no canvas to clear. Afterwards the colour is read afresh, so a changed
  // unpaintedColor shows on the texels from here on.
  if (!image_) return;
  uint32_t texel = TexelValue(unpaintedColor);
  uint8_t* pixels = image_->Pixels();
  size_t count = size_t(image_->Width()) * size_t(image_->Height());
  for (size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 4; ++c) pixels[i * 4 + c] = uint8_t(texel >> (8 * c));
  }
  // The loop writes the pixels directly, so the texture has to be told that they changed.
  image_->MarkAllDirty();
  AttachToRenderer();
}

bool FloorCanvas::PaintAtHit(const RaycastHit& hit, const Brush& brush) {
  if (hit.node != NodeHandle() || !hit.hasTextureCoord) return false;
  return PaintAtUv(hit.textureCoord, brush);
}

bool FloorCanvas::PaintAtWorldPoint(Vec3 point, const Brush& brush) {
  std::optional<Vec2> uv = ProjectOntoSurface(point);
  return uv && PaintAtUv(*uv, brush);
}

bool FloorCanvas::PaintAtNearestPoint(Vec3 point, const Brush& brush) {
  std::optional<Vec2> uv = NearestSurfaceUv(point);
  return uv && PaintAtUv(*uv, brush);
}

bool FloorCanvas::PaintAtUv(Vec2 uv, const Brush& brush) {
  const BrushMask* mask = brush.Mask();
  // The other paint calls end here, so this is the common gate. NaN coordinates fail the square
  // test too, and nothing has been written yet when it returns.
  if (!image_ || !mask || !InUnitSquare(uv)) return false;
  BrushStamp stamp;
  // On a 512 canvas, uv (0.5, 0.25) becomes texel position (256, 128).
  stamp.center = uv * Vec2(float(image_->Width()), float(image_->Height()));
  // The brush's scale is a fraction of the canvas side: 0.1 on a 512 canvas gives a footprint 51.2
  // texels wide, whatever the floor's size in the world.
  stamp.size = brush.ClampedScale() * float(image_->Width());
  stamp.rotationAngle = brush.rotationAngle;
  // The brush's alpha is how much of its colour it lays down, so paint itself is opaque;
  // erasing lays the unpainted colour back with the same opacity.
  PackRgba(erase ? unpaintedColor : brush.color, stamp.target);
  if (!erase) stamp.target[3] = 255;
  // Clamped before the cast, since a value over 255 would wrap in a uint8_t. An alpha of 0.5 gives
  // 127.5, rounded to 128.
  stamp.opacity = uint8_t(std::lround(Clamp01(brush.color.a) * 255.0f));
  StampBrush(*image_, *mask, stamp);
  AttachToRenderer();
  return true;
}

const std::vector<FloorCanvas::Triangle>* FloorCanvas::WorldTriangles() {
  auto* renderer = node().GetComponent<MeshRenderer>();
  if (!renderer || !renderer->mesh || renderer->mesh->TriangleCount() == 0) return nullptr;
  const Mesh& mesh = *renderer->mesh;
  const Mat4& toWorld = node().LocalToWorld();
  // Compares the mesh by pointer and the matrix exactly, so a mesh must not be edited in place
  // once cached. Holding the shared pointer keeps the old mesh alive, so a new one cannot turn up
  // at its address and pass for it.
  if (cachedMesh_ == renderer->mesh && cachedTransform_ == toWorld) return &triangles_;
  cachedMesh_ = renderer->mesh;
  cachedTransform_ = toWorld;
  triangles_.clear();
  triangles_.reserve(mesh.TriangleCount());
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const MeshVertex* v[3];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      uint32_t index = mesh.indices[i + size_t(k)];
      // One bad index keeps valid false for the rest of the triangle, so no vertex past the end is
      // addressed and the triangle is skipped.
      valid = valid && index < mesh.vertices.size();
      v[k] = valid ? &mesh.vertices[index] : nullptr;
    }
    if (!valid) continue;
    auto world = [&](const MeshVertex* vertex) {
      return Vec3(toWorld * Vec4(vertex->position, 1.0f));
    };
    Triangle t{world(v[0]), world(v[1]), world(v[2]), v[0]->uv, v[1]->uv, v[2]->uv};
    // Taken from the world-space corners, so uneven scale needs no separate normal matrix. A
    // mirrored node flips the direction, which does no harm because only the absolute distance to
    // the plane is used.
    Vec3 normal = glm::cross(t.b - t.a, t.c - t.a);
    float length = glm::length(normal);
    t.normal = length > 0.0f ? normal / length : Vec3(0.0f);
    t.min = glm::min(t.a, glm::min(t.b, t.c));
    t.max = glm::max(t.a, glm::max(t.b, t.c));
    triangles_.push_back(t);
  }
  return &triangles_;
}

std::optional<Vec2> FloorCanvas::ProjectOntoSurface(Vec3 point) {
  const std::vector<Triangle>* triangles = WorldTriangles();
  if (!triangles) return std::nullopt;
  constexpr float kEdgeSlack = 1e-5f;  // a point on a shared edge belongs to both sides
  float bestDistance = std::numeric_limits<float>::infinity();
  std::optional<Vec2> best;
  // A level floor's triangles have boxes of no height; without the slack, a point slightly above
  // would be dropped before its distance was measured.
  Vec3 slack(kSurfaceTolerance);
  for (const Triangle& t : *triangles) {
    if (glm::any(glm::lessThan(point, t.min - slack)) ||
        glm::any(glm::greaterThan(point, t.max + slack)) || t.normal == Vec3(0.0f)) {
      continue;
    }
    float distance = std::fabs(glm::dot(point - t.a, t.normal));
    // Where surfaces overlap within the tolerance, the nearest plane wins, and on a tie the
    // earlier triangle stays.
    if (!(distance <= kSurfaceTolerance) || distance >= bestDistance) continue;
    float v, w;
    if (!PlaneWeights(point, t.a, t.b, t.c, v, w)) continue;
    // The weights are all non-negative only inside the triangle; v + w over 1 means that a's
    // weight is negative.
    if (v < -kEdgeSlack || w < -kEdgeSlack || v + w > 1.0f + kEdgeSlack) continue;
    bestDistance = distance;
    best = t.uvA * (1.0f - v - w) + t.uvB * v + t.uvC * w;
  }
  if (best) best = SnapToUnitSquare(*best);
  return best;
}

std::optional<Vec2> FloorCanvas::NearestSurfaceUv(Vec3 point) {
  const std::vector<Triangle>* triangles = WorldTriangles();
  if (!triangles) return std::nullopt;
  // Holds a squared distance, unlike in ProjectOntoSurface; both comparisons below use squares,
  // which saves the roots.
  float bestDistance = std::numeric_limits<float>::infinity();
  std::optional<Vec2> best;
  for (const Triangle& t : *triangles) {
    // No point of a triangle is nearer than its bounding box.
    Vec3 outside = glm::max(t.min - point, glm::max(point - t.max, Vec3(0.0f)));
    // For a box from (0,0,0) to (2,0,2) and the point (3,4,1), outside is (1,4,0), squared 17. A
    // best of 17 or less already skips the triangle.
    if (!(glm::dot(outside, outside) < bestDistance)) continue;
    float v, w;
    ClosestWeights(point, t.a, t.b, t.c, v, w);
    Vec3 closest = t.a * (1.0f - v - w) + t.b * v + t.c * w;
    float distance = glm::dot(point - closest, point - closest);
    if (!(distance < bestDistance)) continue;
    bestDistance = distance;
    best = t.uvA * (1.0f - v - w) + t.uvB * v + t.uvC * w;
  }
  if (best) best = SnapToUnitSquare(*best);
  return best;
}

}  // namespace ink
