// A paintable floor: a square RGBA canvas drawn as the texture of the MeshRenderer on the
// same node, into which brushes are stamped where paint balls land. The canvas covers the
// mesh's texture coordinates 0..1; its unpainted colour is multiplied by the floor material's
// colour like any texture, so a white canvas shows the floor as its material paints it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/content/fields.h"
#include "platform/render/texture.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"

namespace ink {

struct Brush;
struct BrushMask;
struct Mesh;
struct RaycastHit;

class FloorCanvas : public Component {
  INK_COMPONENT(FloorCanvas)
 public:
  // How far (world units) a world point may lie off the floor's surface and still be on it.
  static constexpr float kSurfaceTolerance = 0.05f;

  int32_t resolution = 512;  // texels a side; read when the component wakes
  Rgba unpaintedColor{1.0f, 1.0f, 1.0f, 1.0f};
  // While set, paint calls take paint away (back towards the unpainted colour) instead.
  bool erase = false;

  void Fields(FieldVisitor& v) override;

  // Every texel back to the unpainted colour.
  void Reset();

  // Each paints `brush` centred on a place of the floor and says whether it could. Nothing
  // changes on failure. The place is:
  // - the texture coordinate of a ray hit on this node (false for a hit on another node or
  //   one without a texture coordinate);
  // - a world point, dropped onto the floor's mesh along the surface's normal (false when it
  //   lies beyond the mesh's edges or more than kSurfaceTolerance off its surface);
  // - the point of the mesh nearest to a world point, however far away it is;
  // - a texture coordinate, which must lie in 0..1.
  // The mesh is the one of this node's MeshRenderer, placed by the node's world transform.
  // A brush whose texture names no brush texture fails; one of scale 0 succeeds and paints
  // nothing.
  bool PaintAtHit(const RaycastHit& hit, const Brush& brush);
  bool PaintAtWorldPoint(Vec3 point, const Brush& brush);
  bool PaintAtNearestPoint(Vec3 point, const Brush& brush);
  bool PaintAtUv(Vec2 uv, const Brush& brush);

  const std::shared_ptr<Texture>& Image() const { return image_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  // Also here, for a floor whose renderer is added after its canvas.
  void Start() override { AttachToRenderer(); }

 private:
  struct Triangle {
    Vec3 a, b, c;
    Vec2 uvA, uvB, uvC;
    Vec3 normal;  // unit; zero for a degenerate triangle
    Vec3 min, max;
  };

  // Makes sure the floor's renderer draws the canvas: a recoloured renderer may have dropped
  // the material instance it was set on.
  void AttachToRenderer();
  // The mesh's triangles in world space, cached while the node and the mesh stay the same.
  const std::vector<Triangle>* WorldTriangles();
  std::optional<Vec2> ProjectOntoSurface(Vec3 point);
  std::optional<Vec2> NearestSurfaceUv(Vec3 point);

  std::shared_ptr<Texture> image_;

  std::shared_ptr<const Mesh> cachedMesh_;
  Mat4 cachedTransform_{0.0f};
  std::vector<Triangle> triangles_;
};

}  // namespace ink
