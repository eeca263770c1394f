// Floor canvases on a real scene: what a stamp changes (footprint, turn, scale, erase, the
// canvas's edges, the dirty rectangle), where each placement mode lands on a moved, turned
// and scaled floor, and that failures leave the canvas as it was.
#include "platform/paint/floor_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/paint/brush.h"
#include "platform/paint/brush_mask.h"
#include "platform/physics/raycast_hit.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/random.h"
#include "tests/support/colours.h"
#include "tests/support/quiet.h"

namespace ink {

using test::Quiet;

namespace {

using Texel = std::array<uint8_t, 4>;

constexpr Rgba kGround{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Texel kGroundTexel{128, 128, 128, 255};
using test::kRed;
constexpr Texel kRedTexel{255, 0, 0, 255};

Brush MakeBrush(const char* texture, float scale, float angle = 0.0f, Rgba color = kRed) {
  Brush brush;
  brush.texture = texture;
  brush.scale = scale;
  brush.rotationAngle = angle;
  brush.color = color;
  return brush;
}

Texel At(const Texture& t, int x, int y) {
  const uint8_t* p = t.Texel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> Pixels(const Texture& t) {
  return {t.Pixels(), t.Pixels() + size_t(t.Width()) * t.Height() * 4};
}

// The bounding rectangle of the texels that differ from `before`.
PixelRect Changed(const std::vector<uint8_t>& before, const Texture& after) {
  int x0 = after.Width(), y0 = after.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < after.Height(); ++y) {
    for (int x = 0; x < after.Width(); ++x) {
      size_t i = (size_t(y) * after.Width() + x) * 4;
      if (std::equal(&before[i], &before[i] + 4, after.Texel(x, y))) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool SameRect(const PixelRect& a, const PixelRect& b) {
  if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class FloorCanvasTest : public ::testing::Test {
 protected:
  FloorCanvas& MakeFloor(int resolution, Vec3 position = Vec3(0.0f), Quat rotation = kQuatIdentity,
                         Vec3 scale = Vec3(1.0f)) {
    NodeRef ref = scene.CreateNode("Floor");
    Node& node = *scene.Get(ref);
    node.SetLocalPosition(position);
    node.SetLocalRotation(rotation);
    node.SetLocalScale(scale);
    scene.AddComponent<MeshRenderer>(ref, [](MeshRenderer& r) { r.mesh = BuiltinMesh("plane"); });
    return scene.AddComponent<FloorCanvas>(ref, [&](FloorCanvas& c) {
      c.resolution = resolution;
      c.unpaintedColor = kGround;
    });
  }

  Scene scene{Quiet()};
};

TEST_F(FloorCanvasTest, StartsUnpaintedAsTheTextureOfItsFloor) {
  FloorCanvas& canvas = MakeFloor(64);
  const Texture& image = *canvas.Image();
  EXPECT_EQ(image.Width(), 64);
  EXPECT_EQ(image.Height(), 64);
  EXPECT_EQ(At(image, 0, 0), kGroundTexel);
  EXPECT_EQ(At(image, 63, 63), kGroundTexel);

  auto* renderer = canvas.node().GetComponent<MeshRenderer>();
  EXPECT_EQ(renderer->CurrentMaterial(0).image, canvas.Image());
  // Recolouring the floor drops the instance the canvas was set on; the next paint puts it
  // back on the new one.
  renderer->SetSharedMaterial(0, std::make_shared<Material>());
  EXPECT_EQ(renderer->CurrentMaterial(0).image, nullptr);
  EXPECT_TRUE(canvas.PaintAtUv({0.5f, 0.5f}, MakeBrush("round", 0.2f)));
  EXPECT_EQ(renderer->CurrentMaterial(0).image, canvas.Image());

  // A floor built in code with its renderer added after the canvas shows it from its first
  // frame.
  NodeRef late = scene.CreateNode("Late");
  auto& lateCanvas = scene.AddComponent<FloorCanvas>(late);
  auto& lateRenderer = scene.AddComponent<MeshRenderer>(late);
  scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(lateRenderer.CurrentMaterial(0).image, lateCanvas.Image());
}

// Every brush at several sizes and turns: only texels inside the turned footprint change,
// every texel over a solid part of the mask takes the paint, and the dirty rectangle is
// exactly the changed one.
TEST_F(FloorCanvasTest, StampChangesOnlyItsTurnedFootprintAndMarksExactlyThat) {
  struct Case {
    float scale, angle;
    Vec2 uv;
  } cases[] = {
      {0.5f, 0.0f, {0.5f, 0.5f}},   {0.5f, 30.0f, {0.4f, 0.55f}}, {0.25f, 90.0f, {0.3f, 0.7f}},
      {0.3f, 135.0f, {0.6f, 0.4f}}, {1.0f, 179.0f, {0.5f, 0.5f}}, {0.05f, 45.0f, {0.51f, 0.5f}},
  };
  for (std::string_view name : BrushTextureNames()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << name << " scale " << c.scale << " angle " << c.angle);
      FloorCanvas& canvas = MakeFloor(128);
      Texture& image = *canvas.Image();
      image.TakeDirty();
      std::vector<uint8_t> before = Pixels(image);
      ASSERT_TRUE(canvas.PaintAtUv(c.uv, MakeBrush(std::string(name).c_str(), c.scale, c.angle)));

      PixelRect changed = Changed(before, image);
      ASSERT_FALSE(changed.Empty());
      EXPECT_TRUE(SameRect(image.Dirty(), changed));
      float side = c.scale * 128.0f, angle = glm::radians(c.angle);
      Vec2 center = c.uv * 128.0f;
      const BrushMaskLevel& level = FindBrushMask(name)->LevelFor(side);
      // Solid: the mask is full a texel around the point, whatever the rounding.
      auto solid = [&](Vec2 m) {
        for (int j = -1; j <= 2; ++j) {
          for (int i = -1; i <= 2; ++i) {
            int mx = int(std::floor(m.x)) + i, my = int(std::floor(m.y)) + j;
            if (mx < 0 || my < 0 || mx >= level.size || my >= level.size) return false;
            if (level.At(mx, my) != 255) return false;
          }
        }
        return true;
      };
      int solids = 0;
      for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
          Vec2 d = Vec2(x + 0.5f, y + 0.5f) - center;
          Vec2 b{d.x * std::cos(angle) + d.y * std::sin(angle),
                 -d.x * std::sin(angle) + d.y * std::cos(angle)};
          if (solid((b / side + 0.5f) * float(level.size) - 0.5f)) {
            ++solids;
            ASSERT_EQ(At(image, x, y), kRedTexel) << x << "," << y;
          }
          if (At(image, x, y) == kGroundTexel) continue;
          ASSERT_LE(std::max(std::fabs(b.x), std::fabs(b.y)), side * 0.5f + 0.5f) << x << "," << y;
        }
      }
      if (side >= 16.0f) {
        EXPECT_GT(solids, 0);
      }
      if (name == "round" && side >= 16.0f) {
        EXPECT_EQ(At(image, int(center.x), int(center.y)), kRedTexel);
        EXPECT_NEAR(changed.width, side * 0.95f, side * 0.06f + 2.0f);
      }
    }
  }
}

// A quarter turn of a lopsided splat carries each texel a quarter turn round the centre,
// counter-clockwise seen from above.
TEST_F(FloorCanvasTest, QuarterTurnCarriesEachTexelAQuarterTurnCounterClockwise) {
  for (const char* name : {"splat0", "splat1", "splat2", "splat3"}) {
    SCOPED_TRACE(name);
    FloorCanvas& straight = MakeFloor(128);
    FloorCanvas& turned = MakeFloor(128);
    ASSERT_TRUE(straight.PaintAtUv({0.5f, 0.5f}, MakeBrush(name, 0.5f, 0.0f)));
    ASSERT_TRUE(turned.PaintAtUv({0.5f, 0.5f}, MakeBrush(name, 0.5f, 90.0f)));
    const Texture &a = *straight.Image(), &b = *turned.Image();
    int worst = 0, asymmetry = 0;
    // Texel (64 + i, 64 + j) has its centre at (i + 0.5, j + 0.5) from the stamp's centre;
    // a quarter turn takes it to (-(j + 0.5), i + 0.5), the centre of (63 - j, 64 + i).
    for (int j = -32; j < 32; ++j) {
      for (int i = -32; i < 32; ++i) {
        Texel from = At(a, 64 + i, 64 + j), to = At(b, 63 - j, 64 + i);
        Texel unturned = At(a, 63 - j, 64 + i);
        for (int c = 0; c < 4; ++c) {
          worst = std::max(worst, std::abs(int(from[c]) - int(to[c])));
          asymmetry = std::max(asymmetry, std::abs(int(from[c]) - int(unturned[c])));
        }
      }
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(asymmetry, 100);  // the splat really is lopsided, so the check above has teeth
  }
}

TEST_F(FloorCanvasTest, EraseRestoresTheUnpaintedColourWhereTheBrushIsSolid) {
  FloorCanvas& canvas = MakeFloor(128);
  Texture& image = *canvas.Image();
  std::vector<uint8_t> unpainted = Pixels(image);
  ASSERT_TRUE(canvas.PaintAtUv({0.5f, 0.5f}, MakeBrush("round", 0.5f)));
  std::vector<uint8_t> painted = Pixels(image);
  PixelRect paintedRect = Changed(unpainted, image);

  canvas.erase = true;
  image.TakeDirty();
  ASSERT_TRUE(canvas.PaintAtUv({0.5f, 0.5f}, MakeBrush("round", 0.5f)));
  EXPECT_TRUE(SameRect(image.Dirty(), Changed(painted, image)));
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      float r = std::hypot(x + 0.5f - 64.0f, y + 0.5f - 64.0f);
      if (r < 25.0f) {
        ASSERT_EQ(At(image, x, y), kGroundTexel) << x << "," << y;
      }
    }
  }
  // The soft rim only fades back: nothing ends up outside what was painted.
  PixelRect left = Changed(unpainted, image);
  EXPECT_TRUE(left.Empty() || (left.x >= paintedRect.x && left.y >= paintedRect.y &&
                               left.x + left.width <= paintedRect.x + paintedRect.width &&
                               left.y + left.height <= paintedRect.y + paintedRect.height));

  // Half an opacity erases half way.
  canvas.erase = false;
  ASSERT_TRUE(canvas.PaintAtUv({0.5f, 0.5f}, MakeBrush("round", 0.5f)));
  canvas.erase = true;
  ASSERT_TRUE(canvas.PaintAtUv({0.5f, 0.5f}, MakeBrush("round", 0.5f, 0.0f, {0, 0, 0, 0.5f})));
  EXPECT_NEAR(At(image, 64, 64)[0], (255 + 128) / 2, 1);
}

TEST_F(FloorCanvasTest, StampsOverTheEdgeAreCutOffThereWithoutWrapping) {
  struct Case {
    Vec2 uv;
    int cornerX, cornerY;  // the canvas corner the stamp sits on
  } cases[] = {{{0.0f, 0.0f}, 0, 0}, {{1.0f, 1.0f}, 63, 63}, {{0.0f, 1.0f}, 0, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.uv.x << "," << c.uv.y);
    FloorCanvas& canvas = MakeFloor(64);
    Texture& image = *canvas.Image();
    image.TakeDirty();
    std::vector<uint8_t> before = Pixels(image);
    ASSERT_TRUE(canvas.PaintAtUv(c.uv, MakeBrush("round", 0.5f, 20.0f)));
    PixelRect changed = Changed(before, image);
    EXPECT_TRUE(SameRect(image.Dirty(), changed));
    EXPECT_EQ(At(image, c.cornerX, c.cornerY), kRedTexel);
    // Only the quarter of the footprint on the canvas: at most half the footprint's side
    // (16 texels, a little more for the turn) from the corner, never on the far side.
    EXPECT_LE(changed.width, 20);
    EXPECT_LE(changed.height, 20);
    EXPECT_EQ(At(image, 63 - c.cornerX, c.cornerY), kGroundTexel);
    EXPECT_EQ(At(image, c.cornerX, 63 - c.cornerY), kGroundTexel);
    EXPECT_EQ(At(image, 63 - c.cornerX, 63 - c.cornerY), kGroundTexel);
  }
}

// One world point on a floor moved, turned and stretched, reached four ways: all four paint
// the same texels, centred where the point's texture coordinate says.
TEST_F(FloorCanvasTest, EveryPlacementModeLandsOnTheSameTexels) {
  Vec3 position{3.0f, 1.0f, -4.0f}, scale{2.0f, 1.0f, 3.0f};
  Quat rotation = Euler(0.0f, 30.0f, 0.0f);
  Vec3 point = Vec3(3.0f, 1.0f, -4.0f) + rotation * Vec3(2.0f * 1.5f, 0.0f, 3.0f * -2.5f);
  Vec2 uv{(1.5f + 5.0f) / 10.0f, (-2.5f + 5.0f) / 10.0f};  // local (1.5, 0, -2.5) on the plane
  Brush brush = MakeBrush("splat1", 0.2f, 40.0f);

  FloorCanvas& canvas = MakeFloor(128, position, rotation, scale);
  Texture& image = *canvas.Image();
  RaycastHit hit;
  hit.node = canvas.NodeHandle();
  hit.point = point;
  hit.hasTextureCoord = true;
  hit.textureCoord = uv;

  std::vector<uint8_t> unpainted = Pixels(image);
  ASSERT_TRUE(canvas.PaintAtUv(uv, brush));
  std::vector<uint8_t> expected = Pixels(image);
  PixelRect rect = Changed(unpainted, image);
  ASSERT_FALSE(rect.Empty());

  struct Mode {
    const char* name;
    bool (*paint)(FloorCanvas&, const RaycastHit&, Vec3, const Brush&);
  } modes[] = {
      {"hit", [](FloorCanvas& c, const RaycastHit& h, Vec3,
                 const Brush& b) { return c.PaintAtHit(h, b); }},
      {"world point",
       [](FloorCanvas& c, const RaycastHit&, Vec3 p, const Brush& b) {
         return c.PaintAtWorldPoint(p + Vec3(0.0f, 0.03f, 0.0f), b);
       }},
      {"nearest point",
       [](FloorCanvas& c, const RaycastHit&, Vec3 p, const Brush& b) {
         return c.PaintAtNearestPoint(p + Vec3(0.0f, 4.0f, 0.0f), b);
       }},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    canvas.Reset();
    ASSERT_TRUE(mode.paint(canvas, hit, point, brush));
    std::vector<uint8_t> got = Pixels(image);
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
      differing += std::abs(int(got[i]) - int(expected[i])) > 2;
    EXPECT_EQ(differing, 0u);
  }
  // The splat sits around uv x 128 = (83.2, 32).
  EXPECT_NEAR(rect.x + rect.width * 0.5f, uv.x * 128.0f, 4.0f);
  EXPECT_NEAR(rect.y + rect.height * 0.5f, uv.y * 128.0f, 4.0f);
}

TEST_F(FloorCanvasTest, FailedPaintsReportFalseAndChangeNothing) {
  FloorCanvas& canvas = MakeFloor(64, {0.0f, 0.0f, 10.0f}, kQuatIdentity, {2.0f, 1.0f, 2.0f});
  NodeRef bare = scene.CreateNode("NoMesh");
  FloorCanvas& meshless =
      scene.AddComponent<FloorCanvas>(bare, [](FloorCanvas& c) { c.resolution = 64; });
  NodeRef other = scene.CreateNode("Other");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Brush good = MakeBrush("splat0", 0.3f);

  RaycastHit elsewhere;
  elsewhere.node = other;
  elsewhere.hasTextureCoord = true;
  elsewhere.textureCoord = {0.5f, 0.5f};
  RaycastHit noUv;
  noUv.node = canvas.NodeHandle();

  struct Case {
    const char* what;
    FloorCanvas* canvas;
    std::function<bool(FloorCanvas&)> paint;
  } cases[] = {
      {"uv below 0", &canvas,
       [&](FloorCanvas& c) {
         return c.PaintAtUv({-0.01f, 0.5f}, good);
       }},
      {"uv above 1", &canvas,
       [&](FloorCanvas& c) {
         return c.PaintAtUv({0.5f, 1.2f}, good);
       }},
      {"uv not a number", &canvas,
       [&](FloorCanvas& c) {
         return c.PaintAtUv({nan, 0.5f}, good);
       }},
      {"unknown brush", &canvas,
       [&](FloorCanvas& c) {
         return c.PaintAtUv({0.5f, 0.5f}, MakeBrush("splat9", 0.3f));
       }},
      {"hit on another node", &canvas,
       [&](FloorCanvas& c) { return c.PaintAtHit(elsewhere, good); }},
      {"hit without uv", &canvas, [&](FloorCanvas& c) { return c.PaintAtHit(noUv, good); }},
      {"point past the edge", &canvas,
       [&](FloorCanvas& c) {
         return c.PaintAtWorldPoint({10.5f, 0.0f, 10.0f}, good);
       }},
      {"point off the surface", &canvas,
       [&](FloorCanvas& c) {
         return c.PaintAtWorldPoint({0.0f, 0.2f, 10.0f}, good);
       }},
      {"point not a number", &canvas,
       [&](FloorCanvas& c) {
         return c.PaintAtWorldPoint({nan, 0.0f, 10.0f}, good);
       }},
      {"no mesh, world point", &meshless,
       [&](FloorCanvas& c) {
         return c.PaintAtWorldPoint({0.0f, 0.0f, 0.0f}, good);
       }},
      {"no mesh, nearest point", &meshless,
       [&](FloorCanvas& c) {
         return c.PaintAtNearestPoint({0.0f, 0.0f, 0.0f}, good);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture& image = *c.canvas->Image();
    image.TakeDirty();
    std::vector<uint8_t> before = Pixels(image);
    uint64_t version = image.Version();
    EXPECT_FALSE(c.paint(*c.canvas));
    EXPECT_EQ(Pixels(image), before);
    EXPECT_TRUE(image.Dirty().Empty());
    EXPECT_EQ(image.Version(), version);
  }
  // Just inside the tolerance and far away for the nearest point are fine; so is a brush of
  // no size, which paints nothing.
  EXPECT_TRUE(canvas.PaintAtWorldPoint({0.0f, FloorCanvas::kSurfaceTolerance * 0.9f, 10.0f}, good));
  EXPECT_TRUE(canvas.PaintAtNearestPoint({100.0f, -50.0f, 100.0f}, good));
  EXPECT_EQ(At(*canvas.Image(), 63, 63), kRedTexel);  // the far corner of the floor
  std::vector<uint8_t> before = Pixels(*canvas.Image());
  EXPECT_TRUE(canvas.PaintAtUv({0.5f, 0.5f}, MakeBrush("round", 0.0f)));
  EXPECT_EQ(Pixels(*canvas.Image()), before);
  EXPECT_TRUE(meshless.PaintAtUv({0.5f, 0.5f}, good));
}

TEST_F(FloorCanvasTest, ResetRestoresEveryTexelAndMarksTheWholeCanvas) {
  FloorCanvas& canvas = MakeFloor(64);
  Texture& image = *canvas.Image();
  std::vector<uint8_t> unpainted = Pixels(image);
  for (float u : {0.0f, 0.3f, 0.7f, 1.0f}) {
    ASSERT_TRUE(canvas.PaintAtUv({u, 1.0f - u}, MakeBrush("splat3", 0.6f, u * 100.0f)));
  }
  ASSERT_NE(Pixels(image), unpainted);
  image.TakeDirty();
  canvas.Reset();
  EXPECT_EQ(Pixels(image), unpainted);
  EXPECT_TRUE(SameRect(image.Dirty(), {0, 0, 64, 64}));
}

// Seeded random stamps of every kind, many over an edge: each marks exactly what it changed,
// and a place outside 0..1 changes nothing. Under the sanitizers this also walks the edges of
// the fixed-point sampling.
TEST_F(FloorCanvasTest, RandomStampsMarkExactlyWhatTheyChange) {
  FloorCanvas& canvas = MakeFloor(48);
  Texture& image = *canvas.Image();
  Random random(7);
  for (int i = 0; i < 400; ++i) {
    std::string_view name = BrushTextureNames()[size_t(random.Range(0, 5))];
    Brush brush = MakeBrush(std::string(name).c_str(), random.Range(-0.1f, 1.2f),
                            random.Range(-400.0f, 400.0f),
                            {random.Value(), random.Value(), random.Value(),
                             i % 2 ? 1.0f : random.Value()});  // opaque paint fills solid runs
    Vec2 uv{random.Range(-0.2f, 1.2f), random.Range(-0.2f, 1.2f)};
    canvas.erase = random.Range(0, 4) == 0;
    SCOPED_TRACE(testing::Message()
                 << i << ": " << name << " scale " << brush.scale << " uv " << uv.x << "," << uv.y);
    image.TakeDirty();
    std::vector<uint8_t> before = Pixels(image);
    bool inside = uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f;
    ASSERT_EQ(canvas.PaintAtUv(uv, brush), inside);
    ASSERT_TRUE(SameRect(image.Dirty(), Changed(before, image)));
  }
}

TEST(BrushMaskTest, SplatsAreDistinctSharedAndEmptyAtTheirBorder) {
  std::vector<const BrushMask*> masks;
  for (std::string_view name : BrushTextureNames()) {
    const BrushMask* mask = FindBrushMask(name);
    ASSERT_NE(mask, nullptr) << name;
    EXPECT_EQ(FindBrushMask(name), mask) << name;
    int covered = 0;
    for (int i = 0; i < BrushMask::kSize; ++i) {
      EXPECT_EQ(mask->At(i, 0) | mask->At(0, i) | mask->At(i, BrushMask::kSize - 1) |
                    mask->At(BrushMask::kSize - 1, i),
                0)
          << name;
      for (int j = 0; j < BrushMask::kSize; ++j) covered += mask->At(i, j) > 127;
    }
    // Substantial but not a square: between a tenth and three quarters of the mask.
    EXPECT_GT(covered, BrushMask::kSize * BrushMask::kSize / 10) << name;
    EXPECT_LT(covered, BrushMask::kSize * BrushMask::kSize * 3 / 4) << name;
    for (const BrushMask* earlier : masks) {
      EXPECT_NE(earlier->levels[0].padded, mask->levels[0].padded) << name;
    }
    // Each smaller level averages the one above: its coverage matches to a rounding.
    for (int l = 1; l < BrushMask::kLevels; ++l) {
      const BrushMaskLevel &level = mask->levels[size_t(l)], &above = mask->levels[size_t(l - 1)];
      ASSERT_EQ(level.size * 2, above.size);
      long sum = 0, sumAbove = 0;
      for (int y = 0; y < level.size; ++y) {
        for (int x = 0; x < level.size; ++x) sum += level.At(x, y) * 4;
      }
      for (int y = 0; y < above.size; ++y) {
        for (int x = 0; x < above.size; ++x) sumAbove += above.At(x, y);
      }
      EXPECT_NEAR(double(sum), double(sumAbove), 2.0 * level.size * level.size) << name << l;
    }
    // Distances to paint and to the edge of solid paint against a brute-force search on the
    // smallest level (diagonal steps count one).
    const BrushMaskLevel& small = mask->levels.back();
    for (int y = 0; y < small.stride; ++y) {
      for (int x = 0; x < small.stride; ++x) {
        int nearestPaint = 255, nearestNotSolid = 255;
        for (int v = 0; v < small.stride; ++v) {
          for (int u = 0; u < small.stride; ++u) {
            int distance = std::max(std::abs(u - x), std::abs(v - y));
            uint8_t alpha = small.padded[size_t(v) * small.stride + size_t(u)];
            if (alpha != 0) nearestPaint = std::min(nearestPaint, distance);
            if (alpha != 255) nearestNotSolid = std::min(nearestNotSolid, distance);
          }
        }
        size_t at = size_t(y) * small.stride + size_t(x);
        ASSERT_EQ(small.clearance[at], nearestPaint) << name;
        ASSERT_EQ(small.depth[at], nearestNotSolid) << name;
      }
    }
    masks.push_back(mask);
  }
  EXPECT_EQ(FindBrushMask(""), FindBrushMask("round"));
  EXPECT_EQ(FindBrushMask("splat4"), nullptr);
}

}  // namespace
}  // namespace ink
