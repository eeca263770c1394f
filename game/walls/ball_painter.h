// The ground's paint, kept twice: visibly, as brushes stamped into each floor's canvas where
// paint balls land, and logically, as GroundMatrix, a grid of painted or bare cells over the
// level's strip of floors. Whether a squad member is safe on open ground is read from the
// grid alone (CheckPlayer), never from the texture.
//
// Grid geometry: square cells of side cellSize = (EndBound.x - StartBound.x) / dimension;
// dimension cells along x, and dimension more along z for every floor, the floors laid out
// as one strip along +z from StartBound. Heights are ignored, and a position off the grid
// reads (and marks) the nearest border cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/node_map.h"
#include "game/core/types.h"
#include "platform/content/fields.h"
#include "platform/paint/brush.h"
#include "platform/scene/component.h"
#include "platform/scene/handles.h"
#include "platform/scene/math.h"

namespace ink {

class FloorCanvas;
struct RaycastHit;

// How a splash's brush is placed on the floor texture.
enum class UseMethodType : int32_t {
  RaycastHitInfo = 0,
  WorldPoint = 1,
  NearestSurfacePoint = 2,
  DirectUV = 3,
};

// The line CheckLineCell marks.
enum class CheckCellMode : int32_t { Hor = 0, Vert = 1, Diag = 2 };

template <>
struct EnumNames<UseMethodType> {
  static constexpr std::string_view names[] = {"RaycastHitInfo", "WorldPoint",
                                               "NearestSurfacePoint", "DirectUV"};
};
template <>
struct EnumNames<CheckCellMode> {
  static constexpr std::string_view names[] = {"Hor", "Vert", "Diag"};
};

class BallPainter : public Component {
  INK_COMPONENT(BallPainter)
 public:
  // The splash grows with the squad: a squad of n has radius
  // startRadius * (1 + (n - 1) / UpgradeDecreaseCoef), and its brush is brushRatio of that.
  NodeMap<Ref<FloorCanvas>> floors;  // keyed by each canvas's node, which carries its collider
  float radiusDistance = 0.55f;      // world units
  float brushSize = 0.06875f;        // world units
  float startRadius = 0.55f;         // a squad of one
  float startBrushSize = 0.06875f;
  int32_t checkSideCount = 1;  // a splash marks (2 checkSideCount + 1)^2 cells
  std::vector<std::string> brushes;
  Brush brush;
  UseMethodType useMethodType = UseMethodType::RaycastHitInfo;
  bool erase = false;
  int32_t layermask = -513;  // every layer but 9
  float brushRatio = 0.125f;
  float UpgradeDecreaseCoef = 1.0f;
  std::vector<std::vector<int32_t>> GroundMatrix;  // [x][z]; 0 bare, 1 painted
  int32_t dimension = 20;
  NodeRef StartBound;  // its x and z are the grid's origin corner
  NodeRef EndBound;    // its x is the grid's far x edge
  float cellSize = 0.5f;

  void Fields(FieldVisitor& v) override;

  // Per level: the level's floors, the brush in the level colour, a fresh bare grid.
  void InitOnLevel(const ColorInfo& info, const std::vector<Ref<FloorCanvas>>& floors2);
  // Per restart: bare canvases and grid, the radius of a squad of one. The grid keeps its size.
  void Reset();
  void ChangeRadius(int count);
  // True when the cell under `pose` is painted.
  bool CheckPlayer(Vec3 pose) const;
  // The ground-hit report of every paint ball, from where the ball was when it touched
  // `hitObject` and the vector it was launched with. Only hits on registered floors paint: a
  // ray from `from` along `dir` finds the impact, which marks the grid and then the texture.
  // By texture coordinate (DirectUV), a hit that carries none is a failed paint.
  void Paint(Vec3 from, Vec3 dir, NodeRef hitObject);

  // The grid for the current floors, all bare. Its origin is read from StartBound here.
  void CreateGroundMatrix();
  void CheckMatrix(Vec3 from);
  // The (2s + 1)^2 square around a cell, s = checkSideCount, cut off at the grid's borders.
  void CheckCells(int middleCellX, int middleCellZ);
  // The checkSideCount cells on each side of the centre along x (Hor) or z (Vert), or along
  // both diagonals with the centre (Diag), each clamped to the grid like CheckCells.
  void CheckLineCell(int middleCellX, int middleCellZ, CheckCellMode mode);

  int CellCountX() const { return int(GroundMatrix.size()); }
  int CellCountZ() const { return GroundMatrix.empty() ? 0 : int(GroundMatrix[0].size()); }
  // The cell a world position reads, clamped onto the grid; false when there is no grid.
  bool CellOf(Vec3 p, int& x, int& z) const;
  // The world x and z of the grid's origin corner, as read when the grid was made.
  Vec2 GridOrigin() const { return {originX_, originZ_}; }

 protected:
  void Awake() override;

 private:
  void PaintCell(int XCell, int ZCell);
  // A coordinate pair clamped onto the grid, then marked.
  void PaintClamped(int x, int z);
  // r / cellSize truncated toward zero; the current value when there is no cell size.
  int32_t SideCountFor(float radius) const;
  bool PaintTexture(FloorCanvas& canvas, const RaycastHit& hit);

  float originX_ = 0.0f;  // StartBound's x and z when the grid was made
  float originZ_ = 0.0f;
};

}  // namespace ink
