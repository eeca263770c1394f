/*
 * Turns paint ball hits into marked grid cells and brush stamps on floor canvases. InitOnLevel
 * registers the floors and then builds the grid, whose length depends on how many were accepted.
 * Paint casts a ray to find the impact, marks a square of cells around it and stamps the canvas,
 * while CheckPlayer reads only the grid. ChangeRadius and Reset keep the radius, brush size and
 * square size in step. Without a valid grid, marking does nothing and every position reads as
 * bare.
 */
#include "game/walls/ball_painter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/content/file_access.h"
#include "platform/paint/brush_mask.h"
#include "platform/paint/floor_canvas.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/raycast_hit.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"
#include "platform/services/random.h"

namespace ink {
namespace {

constexpr std::string_view kLogTag = "paint";
constexpr int kAngleCount = 180;  // whole degrees 0..179

// A grid coordinate: truncated toward zero, then clamped to 0..count-1 (NaN reads 0).
int CellIndex(float offset, float cellSize, int count) {
  float f = offset / cellSize;
  // Written as a negated comparison so that NaN lands here too, along with negative offsets and
  // the first cell. An offset of 1.3 with cells of 0.5 gives 2.6 and goes on to cell 2.
  if (!(f >= 1.0f)) return 0;
  // Compared as floats before the cast, because converting a float beyond int's range is
  // undefined.
  if (f >= float(count)) return count - 1;
  return std::min(int(f), count - 1);
}

}  // namespace

void BallPainter::Fields(FieldVisitor& v) {
  // Values worked out at run time are shown in a dump but not read from content; Awake,
  // ChangeRadius and CreateGroundMatrix set them.
  if (!v.IsReading()) {
    v("floors", floors);
    v("radiusDistance", radiusDistance);
    v("brushSize", brushSize);
  }
  v("startRadius", startRadius, FieldRange{0, 1000});
  if (!v.IsReading()) v("startBrushSize", startBrushSize);
  v("checkSideCount", checkSideCount, FieldRange{0, 10000});
  // Checked inside the field, so the error names it.
  if (v.BeginField("brushes")) {
    FieldCodec<std::vector<std::string>>::Visit(v, brushes, nullptr);
    if (v.IsReading()) {
      if (brushes.empty()) v.Fail("at least one brush texture", "an empty list");
      for (const std::string& name : brushes) {
        if (!FindBrushMask(name)) v.Fail(ExpectedBrushTexture(), QuoteForMessage(name));
      }
    }
    v.EndField();
  }
  v("brush", brush);
  v("useMethodType", useMethodType);
  v("erase", erase);
  if (!v.IsReading()) {
    v("layermask", layermask);
    v("brushRatio", brushRatio);
  }
  // The visitor gets this spelling, not the member's, so the string has to stay as it is for
  // content that uses it. The same goes for "dimention" below.
  if (v.BeginField("UpgradeDicreaseCoef")) {
    v.Value(UpgradeDecreaseCoef, nullptr);
    // ChangeRadius divides by this value.
    if (v.IsReading() && !(UpgradeDecreaseCoef != 0.0f)) v.Fail("a non-zero number", "0");
    v.EndField();
  }
  if (!v.IsReading()) v("GroundMatrix", GroundMatrix);
  v("dimention", dimension, FieldRange{1, 100000});
  v("StartBound", StartBound);
  v("EndBound", EndBound);
  if (!v.IsReading()) v("cellSize", cellSize);
}

// The creation step: everything here follows from the configured start radius.
void BallPainter::Awake() {
  // Must use the same factor as brushRatio below, so that ChangeRadius(1) gives the same brush as
  // Reset: 0.55 * 0.125 = 0.06875.
  startBrushSize = startRadius * 0.125f;
  radiusDistance = startRadius;
  brushSize = startBrushSize;
  // -513 is ~(1 << 9): cast to unsigned in Paint, it has every bit set but bit 9.
  layermask = -513;
  brushRatio = 0.125f;
}

void BallPainter::InitOnLevel(const ColorInfo& info, const std::vector<Ref<FloorCanvas>>& floors2) {
  floors.Clear();
  floors.Reserve(floors2.size());
  for (Ref<FloorCanvas> ref : floors2) {
    FloorCanvas* canvas = scene().Get(ref);
    // A skipped floor is not counted, so the grid also comes out one floor shorter along z.
    if (!canvas) {
      scene().log().Error(kLogTag, "BallPainter: a floor of the level has no canvas; skipped");
    } else if (!floors.Add(canvas->NodeHandle(), ref)) {
      scene().log().Error(kLogTag, "BallPainter: floor \"" + canvas->node().Name() +
                                       "\" is listed twice; it counts once");
    }
  }
  brush.color = info.dissolveColor;
  // Has to follow the loop above, because the grid's z size is taken from floors.Count().
  CreateGroundMatrix();
}

void BallPainter::CreateGroundMatrix() {
  Node* start = scene().Get(StartBound);
  Node* end = scene().Get(EndBound);
  // Cleared before the checks, so a failure leaves no grid at all instead of the previous level's.
  GroundMatrix.clear();
  if (!start || !end || !(end->Position().x > start->Position().x) || dimension < 1) {
    scene().log().Error(kLogTag,
                        "BallPainter: StartBound and EndBound must be set, EndBound's x beyond "
                        "StartBound's; the ground has no grid");
    return;
  }
  originX_ = start->Position().x;
  originZ_ = start->Position().z;
  // With bounds at x = -5 and x = 5 and a dimension of 20, cells are 0.5 wide. Three floors then
  // give 20 by 60 cells, which takes each floor to be as long in z as the strip is wide.
  cellSize = (end->Position().x - originX_) / float(dimension);
  size_t alongZ = size_t(dimension) * floors.Count();
  GroundMatrix.assign(size_t(dimension), std::vector<int32_t>(alongZ, 0));
}

void BallPainter::ChangeRadius(int count) {
  // With startRadius 0.55 and a coefficient of 1, a count of 3 gives 0.55 + 0.55 * 2 = 1.65. The
  // brush becomes 0.20625, and cells of 0.5 give a side count of 3.
  float r = startRadius + startRadius * float(count - 1) / UpgradeDecreaseCoef;
  radiusDistance = r;
  brushSize = brushRatio * r;
  checkSideCount = SideCountFor(r);
}

void BallPainter::Reset() {
  for (const auto& entry : floors) {
    if (FloorCanvas* canvas = scene().Get(entry.value)) canvas->Reset();
  }
  for (std::vector<int32_t>& column : GroundMatrix) std::fill(column.begin(), column.end(), 0);
  radiusDistance = startRadius;
  brushSize = startBrushSize;
  // Replaces the configured checkSideCount with one worked out from the cell size: 0.55 / 0.5 =
  // 1.1, so 1.
  checkSideCount = SideCountFor(startRadius);
}

int32_t BallPainter::SideCountFor(float radius) const {
  if (!(cellSize > 0.0f)) return checkSideCount;
  // Beyond the grid's own size a bigger square marks nothing more; this also keeps the
  // conversion in range.
  constexpr float kLimit = 1e6f;
  return int32_t(std::clamp(radius / cellSize, -kLimit, kLimit));
}

bool BallPainter::CellOf(Vec3 p, int& x, int& z) const {
  int countX = CellCountX(), countZ = CellCountZ();
  // On false, x and z are left unset, so callers must test the result before using them.
  if (countX == 0 || countZ == 0) return false;
  x = CellIndex(p.x - originX_, cellSize, countX);
  z = CellIndex(p.z - originZ_, cellSize, countZ);
  return true;
}

bool BallPainter::CheckPlayer(Vec3 pose) const {
  int x, z;
  // The order matters: the grid is indexed only once CellOf has filled in x and z.
  return CellOf(pose, x, z) && GroundMatrix[size_t(x)][size_t(z)] == 1;
}

void BallPainter::CheckMatrix(Vec3 from) {
  int x, z;
  if (CellOf(from, x, z)) CheckCells(x, z);
}

void BallPainter::CheckCells(int middleCellX, int middleCellZ) {
  // Also covers a grid with no floors, where PaintClamped would call std::clamp with an upper
  // bound of -1, below its lower bound.
  if (CellCountZ() == 0) return;
  // Past the grid's own extent the square only lands on border cells already marked.
  int s = std::min(checkSideCount, std::max(CellCountX(), CellCountZ()));
  // With s = 1 around cell (5, 5) this marks 4 to 6 on both axes, nine cells. At x = 0 the outer
  // column folds back onto column 0, leaving six. A negative s marks nothing.
  for (int i = 0; i <= 2 * s; ++i) {
    for (int j = 0; j <= 2 * s; ++j) PaintClamped(middleCellX + j - s, middleCellZ + i - s);
  }
}

void BallPainter::CheckLineCell(int middleCellX, int middleCellZ, CheckCellMode mode) {
  if (CellCountZ() == 0) return;
  int s = std::min(checkSideCount, std::max(CellCountX(), CellCountZ()));
  for (int k = -s; k <= s; ++k) {
    switch (mode) {
      case CheckCellMode::Hor:
        // The centre is left out, yet at a border a clamped neighbour can still land on it: from x
        // = 0, k = -1 marks x = 0.
        if (k != 0) PaintClamped(middleCellX + k, middleCellZ);
        break;
      case CheckCellMode::Vert:
        if (k != 0) PaintClamped(middleCellX, middleCellZ + k);
        break;
      case CheckCellMode::Diag:
        // Each axis is clamped on its own, so past a border the marks run along the edge instead
        // of ending.
        PaintClamped(middleCellX + k, middleCellZ + k);
        PaintClamped(middleCellX + k, middleCellZ - k);
        break;
    }
  }
}

void BallPainter::PaintClamped(int x, int z) {
  PaintCell(std::clamp(x, 0, CellCountX() - 1), std::clamp(z, 0, CellCountZ() - 1));
}

void BallPainter::PaintCell(int XCell, int ZCell) {
  int32_t& cell = GroundMatrix[size_t(XCell)][size_t(ZCell)];
  // Marking a cell again changes nothing, so overlapping squares and repeated border cells do no
  // harm.
  if (cell == 0) cell = 1;
}

void BallPainter::Paint(Vec3 from, Vec3 dir, NodeRef hitObject) {
  const Ref<FloorCanvas>* floor = floors.Find(hitObject);
  Node* floorNode = scene().Get(hitObject);
  // The object hit must be a registered floor and its node must still exist; hits on anything else
  // leave both the grid and the canvases alone.
  if (!floor || !floorNode) return;
  if (!brushes.empty()) {
    brush.texture = brushes[size_t(scene().random().Range(0, int(brushes.size())))];
  }
  // Turns the world-space size into a share of the floor's own scale: 0.06875 on a floor scaled by
  // 10 becomes 0.006875.
  brush.scale = brushSize / floorNode->LocalScale().x;
  brush.rotationAngle = float(scene().random().Range(0, kAngleCount));
  float length = glm::length(dir);
  // A zero vector has no direction and would divide by zero below; the negated test turns away NaN
  // as well.
  if (!(length > 0.0f)) return;
  std::optional<RaycastHit> hit =
      Physics::Of(scene()).Raycast(from, dir / length, Physics::kUnlimited, uint32_t(layermask));
  if (!hit) return;
  // The floor the ball touched takes the paint, even when the ray's first hit is another body.
  CheckMatrix(hit->point);
  FloorCanvas* canvas = scene().Get(*floor);
  // The grid is already marked by now, so a failed stamp is logged but the ground still counts as
  // painted for CheckPlayer.
  if (!canvas || !PaintTexture(*canvas, *hit)) scene().log().Error(kLogTag, "Failed to paint.");
}

// False only when a paint call was made and failed; any other placement paints nothing.
bool BallPainter::PaintTexture(FloorCanvas& canvas, const RaycastHit& hit) {
  if (erase) canvas.erase = true;
  switch (useMethodType) {
    case UseMethodType::RaycastHitInfo:
      return canvas.PaintAtHit(hit, brush);
    case UseMethodType::WorldPoint:
      return canvas.PaintAtWorldPoint(hit.point, brush);
    case UseMethodType::NearestSurfacePoint:
      return canvas.PaintAtNearestPoint(hit.point, brush);
    case UseMethodType::DirectUV: {
      const Collider* collider = scene().Get(hit.collider);
      // This only warns; whether anything is stamped depends on the hit carrying a texture
      // coordinate.
      if (!collider || collider->ShapeKind() != Collider::Kind::Mesh) {
        scene().log().Warning(kLogTag,
                              "Painting by texture coordinate without a MeshCollider on the "
                              "floor: the ray's texture coordinate may be unexpected.");
      }
      // A hit without a coordinate would paint the canvas's corner.
      return hit.hasTextureCoord && canvas.PaintAtUv(hit.textureCoord, brush);
    }
  }
  return true;
}

}  // namespace ink
