// A recruit's pop on the shipped squad unit: recruited, its body swells and settles and the
// squad colour washes over it; a restart in the middle leaves it grey and at its own size.
#include "game/squad/recruit_pop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

// The fixture brings one unit to OnLevelInit as a bystander, with its slot 20 units off so that it
// is still walking when the pop has ended.
class RecruitPopTest : public GameFixture {
 protected:
  RecruitPopTest() : green(MakeColor(ColorState::GREEN, {0.1f, 0.9f, 0.2f, 1}, {}, {})) {
    NodeRef root = Spawn("prefabs/squad_unit");
    unit = Get<PlayerUnit>(root);
    pop = Get<RecruitPop>(root);
    // The prefab would otherwise start as a joined member; this has to be cleared before Init and
    // OnLevelInit settle the starting state.
    unit->ActiveAtStart = false;
    NodeRef slot = scene.CreateNode("Slot");
    scene.Get(slot)->SetPosition({0.0f, 0.0f, 20.0f});
    unit->Init([](PlayerUnit&, UnitActionState) {}, slot, green);
    unit->OnLevelInit();
    rest = Body().LocalScale();
  }
  Node& Body() { return NodeAt(pop->body); }
  Rgba Shows() { return scene.Get(unit->mr)->CurrentMaterial(0).color; }

  ColorInfo green;
  PlayerUnit* unit = nullptr;
  RecruitPop* pop = nullptr;
  Vec3 rest{1.0f};
};

TEST_F(RecruitPopTest, ARecruitSwellsAndSettlesWhileItsColourWashesIn) {
  ASSERT_EQ(unit->curState, UnitState::Uncolor);
  unit->ChangeState(UnitState::MovingToSquad);
  float largest = 0.0f;
  bool between = false;
  for (int frame = 0; frame < 20; ++frame) {
    scene.Tick(kFrame);
    largest = std::max(largest, Body().LocalScale().y / rest.y);
    float g = Shows().g;
    // Green must be seen more than 0.05 away from both ends in some frame, so a colour that
    // switches at once never satisfies it.
    between = between || (g > unit->EndAlbedo.g + 0.05f && g < unit->StartAlbedo.g - 0.05f);
  }
  EXPECT_GT(largest, 1.2f);
  EXPECT_TRUE(between) << "washes in over several frames";
  Run(0.5f);
  EXPECT_EQ(Body().LocalScale(), rest);
  EXPECT_EQ(Shows(), unit->StartAlbedo);
  EXPECT_TRUE(unit->isTransfer) << "still on its way to its slot";
}

TEST_F(RecruitPopTest, ARestartInTheMiddleLeavesTheBystanderGrey) {
  unit->ChangeState(UnitState::MovingToSquad);
  // A tenth of a second lands inside the wash, as the assertion confirms; the 0.6 seconds after
  // Reset then give a wash that had not been cancelled time to finish and show.
  Run(0.1f);
  ASSERT_TRUE(pop->Washing());
  unit->Reset();
  Run(0.6f);
  EXPECT_EQ(unit->curState, UnitState::Uncolor);
  EXPECT_EQ(Shows(), unit->EndAlbedo);
  EXPECT_EQ(Body().LocalScale(), rest);
}

}  // namespace
}  // namespace ink::test
