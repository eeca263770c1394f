// Brush records from content: read in full, scale clamped where it is read, texture names
// outside the built-in splats refused with the file and field named; the shipped brushes and
// a floor canvas in a template load through the real registrations.
#include "platform/paint/brush.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/content/scene_dump.h"
#include "platform/paint/floor_canvas.h"
#include "platform/platform_components.h"
#include "tests/platform/content/content_fixture.h"

namespace ink::test {
namespace {

// How a game component holds its brush: as a plain record field.
class BrushHolder : public Component {
  INK_COMPONENT(BrushHolder)
 public:
  Brush brush;
  // The name given here is both the JSON key read from a template and the middle of the error
  // path, as in BrushHolder.brush.texture.
  void Fields(FieldVisitor& v) override { v("brush", brush); }
};

class BrushTest : public ContentFixture {
 protected:
  // Component types and asset loaders go in before any test body runs, because templates name
  // components by their registered type string, BrushHolder included.
  BrushTest() {
    RegisterPlatformComponents(registry);
    RegisterPlatformAssets(content);
    registry.Register<BrushHolder>();
  }
};

TEST_F(BrushTest, RecordsLoadWithTheirScaleClampedToTheCanvas) {
  struct Case {
    const char* scale;
    float expected;
  } cases[] = {{"0.25", 0.25f}, {"1.7", 1.0f}, {"-2", 0.0f}, {"0", 0.0f}, {"1", 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // The case's index makes the name, b0 to b4, so no case can be answered with a record loaded
    // for an earlier one.
    std::string name = std::string("brushes/b") + std::to_string(&c - cases);
    Write(name + ".json", std::string(R"({"texture": "splat2", "rotationAngle": 30,
      "color": "#FF8000", "scale": )") +
                              c.scale + "}");
    Result<Asset<Brush>> brush = content.assets().Get<Brush>(name);
    ASSERT_TRUE(brush.Ok()) << brush.Error();
    // Exact comparison is fine: 0.25, 0 and 1 have exact float values.
    EXPECT_EQ(brush.Value()->scale, c.expected);
    EXPECT_EQ(brush.Value()->texture, "splat2");
    EXPECT_EQ(brush.Value()->rotationAngle, 30.0f);
    // Hex 80 is 128, so green is 128/255, about 0.502; the tolerance allows for rounding in the
    // conversion.
    EXPECT_NEAR(brush.Value()->color.g, 128 / 255.0f, 1e-6f);
  }
  // Set by code, the same clamp applies when the brush is used.
  Brush brush;
  // Assigning the field skips the clamp done on reading, so scale really holds 3 and ClampedScale
  // has to bring it down.
  brush.scale = 3.0f;
  EXPECT_EQ(brush.ClampedScale(), 1.0f);
  // NaN compares false with everything, so a plain range check could let it through; it has to
  // come out as 0, a brush of no size.
  brush.scale = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(brush.ClampedScale(), 0.0f);
}

TEST_F(BrushTest, UnknownTexturesAreRefusedNamingFileFieldAndChoices) {
  // The scale is in range, leaving the texture as the only reason to refuse the record.
  Write("brushes/bad.json", R"({"texture": "splat7", "scale": 0.1})");
  Result<Asset<Brush>> brush = content.assets().Get<Brush>("brushes/bad");
  ASSERT_FALSE(brush.Ok());
  EXPECT_NE(brush.Error().find("bad.json"), std::string::npos) << brush.Error();
  // The whole list is matched, so adding, renaming or reordering a built-in texture means changing
  // this text too.
  EXPECT_NE(brush.Error().find("texture: expected a brush texture (splat0, splat1, splat2, "
                               "splat3, round), got \"splat7\""),
            std::string::npos)
      << brush.Error();

  // The same check holds for a brush inside a component, with the component's path.
  Write("painter.json", R"({"name": "Painter", "components": [{"type": "BrushHolder",
    "brush": {"texture": "blob", "scale": 0.2}}]})");
  Result<Asset<Template>> painter = content.LoadTemplate("painter");
  ASSERT_FALSE(painter.Ok());
  EXPECT_NE(painter.Error().find("BrushHolder.brush.texture: expected a brush texture"),
            std::string::npos)
      << painter.Error();

  // 4096 is refused here, while the last test loads the same component with 256.
  Write("floor.json", R"({"name": "Floor", "components": [{"type": "FloorCanvas",
    "resolution": 4096}]})");
  Result<Asset<Template>> floor = content.LoadTemplate("floor");
  ASSERT_FALSE(floor.Ok());
  EXPECT_NE(floor.Error().find("FloorCanvas.resolution"), std::string::npos) << floor.Error();
}

TEST_F(BrushTest, BrushInAComponentLoadsClampedAndIsDumped) {
  Write("painter.json", R"({"name": "Painter", "components": [{"type": "BrushHolder",
    "brush": {"texture": "splat3", "scale": 4, "rotationAngle": 90, "color": "#00FF00"}}]})");
  Asset<Template> painter = Load("painter");
  ASSERT_TRUE(painter);
  auto* holder = At<BrushHolder>(Instantiate(scene, *painter));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->brush.texture, "splat3");
  EXPECT_EQ(holder->brush.scale, 1.0f);
  std::string dump = DumpScene(scene);
  EXPECT_NE(dump.find("\"splat3\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"rotationAngle\": 90"), std::string::npos) << dump;
}

TEST_F(BrushTest, ShippedBrushesLoad) {
  // A second Content rooted at the source tree's own folder; the fixture registered asset types
  // only on its own one, so they are registered again here.
  Content shipped(INK_SOURCE_CONTENT_DIR, registry, log);
  RegisterPlatformAssets(shipped);
  int count = 0;
  for (auto& entry : std::filesystem::directory_iterator(INK_SOURCE_CONTENT_DIR "/brushes")) {
    // The stem drops the extension, since assets are asked for without it. Each directory entry
    // counts as a brush, so a stray file in this folder fails the test.
    std::string name = "brushes/" + entry.path().stem().string();
    Result<Asset<Brush>> brush = shipped.assets().Get<Brush>(name);
    EXPECT_TRUE(brush.Ok()) << brush.Error();
    // EXPECT_TRUE does not stop the test, so this keeps Value() from being used after a failed
    // load and lets the loop report the remaining brushes.
    if (brush) {
      EXPECT_NE(brush.Value()->Mask(), nullptr) << name;
    }
    ++count;
  }
  // Without this an empty folder would pass with nothing checked.
  EXPECT_GT(count, 0);
}

TEST_F(BrushTest, FloorCanvasLoadsFromATemplateAndPaints) {
  Write("floor.json", R"({"name": "Floor", "scale": [2, 1, 2], "components": [
    {"type": "MeshRenderer", "mesh": "asset:plane"},
    {"type": "FloorCanvas", "resolution": 256, "unpaintedColor": "#808080", "erase": false}]})");
  Asset<Template> floor = Load("floor");
  ASSERT_TRUE(floor);
  auto* canvas = At<FloorCanvas>(Instantiate(scene, *floor));
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(canvas->Image(), nullptr);
  EXPECT_EQ(canvas->Image()->Width(), 256);
  Brush brush;
  brush.texture = "splat1";
  brush.scale = 0.2f;
  // The plane is 10 units wide, 20 at this scale. World (8, -8) is local (4, -4), and (4 + 5) / 10
  // and (-4 + 5) / 10 give uv (0.9, 0.1), or texel (230.4, 25.6) of 256. The stamp is 0.2 * 256 =
  // 51.2 texels wide, so it just reaches the canvas's edges.
  EXPECT_TRUE(canvas->PaintAtWorldPoint({8.0f, 0.0f, -8.0f}, brush));
  // An unpainted texel would read 128 here, from #808080.
  EXPECT_EQ(canvas->Image()->Texel(230, 26)[0], 255);  // uv (0.9, 0.1), painted white
}

}  // namespace
}  // namespace ink::test
