// The shared game types as content files use them: a palette keyed by colour name, its
// entries' materials loaded as shared assets, and the fixed enumeration values.
#include <gtest/gtest.h>

#include "game/core/types.h"
#include "platform/platform_components.h"
#include "tests/platform/content/content_fixture.h"

namespace ink {
namespace {

// Pins the numeric values at compile time, so reordering or inserting an enumerator breaks the
// build here instead of shifting what a stored number means. NONE equals kPaletteSize, which puts
// it one past the last index of a five-entry array.
static_assert(int(ColorState::ORANGE) == 4 && int(ColorState::NONE) == 5 && kPaletteSize == 5);
static_assert(int(WinType::LoseCutScene) == 2 && int(UnitState::Finish) == 8);
static_assert(int(UnitActionState::Die) == 2 && int(SnapAxis::Vertical) == 2);
static_assert(sizeof(ColorState) == 4 && sizeof(UnitState) == 4);

class PaletteHolder : public Component {
  INK_COMPONENT(PaletteHolder)
 public:
  std::map<ColorState, ColorInfo> infoCollection;
  UnitState state = UnitState::Idle;
  // These strings are the keys looked up in the JSON, and the field name also turns up in load
  // errors as PaletteHolder.infoCollection, so renaming one breaks both content and the refusal
  // test.
  void Fields(FieldVisitor& v) override {
    v("infoCollection", infoCollection);
    v("state", state);
  }
};

class PaletteTest : public test::ContentFixture {
 protected:
  // Runs anew before each test body, so the component type and the asset loaders are registered
  // before any template is loaded.
  PaletteTest() {
    registry.Register<PaletteHolder>();
    RegisterPlatformAssets(content);
    Write("materials/green.json", R"({"shader": "Lit", "color": "#33CC55"})");
    // This colour is an array of floats while the green one is a hex string, so both spellings go
    // through the material loader.
    Write("materials/fog.json", R"({"shader": "Fog", "color": [0.2, 0.3, 0.4]})");
  }
};

TEST_F(PaletteTest, EntriesReadByColourNameWithSharedMaterials) {
  Write("palette.json", R"({"name": "P", "components": [{"type": "PaletteHolder",
    "state": "JoinedAtStart",
    "infoCollection": {
      "GREEN": {"colorMat": "asset:materials/green", "color": "GREEN",
                "disolveColor": [0.1, 0.9, 0.2, 1], "groundMaterial": "asset:materials/green",
                "fogMaterial": "asset:materials/fog", "WindowsfogMaterial": "asset:materials/fog",
                "cameraColor": "#102030"}}}]})");
  auto tmpl = Load("palette");
  ASSERT_TRUE(tmpl);
  auto* holder = At<PaletteHolder>(Instantiate(scene, *tmpl));
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->state, UnitState::JoinedAtStart);
  ASSERT_EQ(holder->infoCollection.count(ColorState::GREEN), 1u);
  // The subscript would insert a default entry for a missing key, so the fatal count check has to
  // come first.
  const ColorInfo& green = holder->infoCollection[ColorState::GREEN];
  EXPECT_EQ(green.color, ColorState::GREEN);
  ASSERT_TRUE(green.colorMat && green.fogMaterial);
  EXPECT_EQ(green.colorMat, green.groundMaterial);  // one shared asset, not two copies
  EXPECT_EQ(green.fogMaterial->shader, ShaderKind::Fog);
  // The middle byte of #33CC55 is CC, 204, and 204 / 255 = 0.8: the hex value is scaled linearly,
  // with no gamma conversion.
  EXPECT_NEAR(green.colorMat->color.g, 0.8f, 1e-6f);
  EXPECT_NEAR(green.cameraColor.b, 48 / 255.0f, 1e-6f);
  EXPECT_EQ(NameOf(green.color), "GREEN");
}

TEST_F(PaletteTest, UnknownColourOrMaterialIsRefusedByName) {
  // Two separate mistakes in one file: an unknown key and a material that was never written. Both
  // must appear in the same error, so loading may not stop at the first.
  Write("bad.json", R"({"name": "P", "components": [{"type": "PaletteHolder",
    "infoCollection": {"PURPLE": {"color": "GREEN"},
                       "BLUE": {"color": "BLUE", "colorMat": "asset:materials/nope"}}}]})");
  Result<Asset<Template>> loaded = content.LoadTemplate("bad");
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.Error().find("PaletteHolder.infoCollection"), std::string::npos)
      << loaded.Error();
  EXPECT_NE(loaded.Error().find("\"PURPLE\""), std::string::npos) << loaded.Error();
  EXPECT_NE(loaded.Error().find("materials/nope"), std::string::npos) << loaded.Error();
}

}  // namespace
}  // namespace ink
