// The squad character on the shipped unit templates: joining, recruiting, the danger
// countdown on bare ground, death as a ragdoll that later fades out, and the restart, reported
// to a small recording handler in place of the squad.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/squad/player_unit.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

constexpr Rgba kUnitGreen{0.1f, 0.9f, 0.2f, 1.0f};
constexpr Rgba kUnitGreenGlow{0.0f, 0.5f, 0.1f, 1.0f};

// Units are spawned from the shipped prefabs and driven in the order Init, OnLevelInit,
// ChangeState. The handler given to Init stores what each unit reports in reports, so a test can
// check the order of events without a squad. The handler captures the fixture, which therefore has
// to outlive the units' calls.
class PlayerUnitTest : public GameFixture {
 protected:
  PlayerUnitTest() : green(MakeColor(ColorState::GREEN, kUnitGreen, kUnitGreenGlow, kUnitGreen)) {
    slot = scene.CreateNode("Slot");
    scene.Get(slot)->SetPosition({0.0f, 0.0f, 5.0f});
  }

  // A unit from `prefab` standing at `at`, initialised with the recording handler and slot.
  PlayerUnit& Make(const std::string& prefab, Vec3 at) {
    NodeRef root = Spawn(prefab);
    // Placed before Init, because Init records the facing from the slot to wherever the unit
    // stands at that moment.
    scene.Get(root)->SetPosition(at);
    PlayerUnit& unit = *Get<PlayerUnit>(root);
    unit.Init(
        [this](PlayerUnit& u, UnitActionState a) {
          reports.push_back({&u, a});
        },
        slot, green);
    return unit;
  }
  // OnLevelInit puts this unit straight into its slot, so the given position survives in the
  // recorded facing, and reports already holds one TransferComplete when the test goes on.
  PlayerUnit& Member(Vec3 at = {2.0f, 0.0f, 0.0f}) {
    PlayerUnit& unit = Make("prefabs/squad_unit", at);
    unit.OnLevelInit();
    return unit;
  }

  std::vector<UnitActionState> Actions() const {
    std::vector<UnitActionState> out;
    for (auto& [unit, action] : reports) out.push_back(action);
    return out;
  }
  std::string_view Playing(const PlayerUnit& unit) { return scene.Get(unit.anim)->CurrentState(); }
  const Material& Body(const PlayerUnit& unit) { return scene.Get(unit.mr)->CurrentMaterial(0); }
  bool Shown(NodeRef marker) { return scene.Get(marker)->ActiveSelf(); }
  // A frame, then the squad's ground check as it would run in that frame's Update.
  void GroundFrame(PlayerUnit& unit, bool painted) {
    // The tick must come first: CheckDanger is given no time step, and one call after each tick
    // takes one frame off the countdown.
    scene.Tick(kFrame);
    unit.CheckDanger(painted);
  }

  ColorInfo green;
  NodeRef slot;
  std::vector<std::pair<PlayerUnit*, UnitActionState>> reports;
};

void ExpectColor(const Rgba& got, const Rgba& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
  EXPECT_NEAR(got.a, want.a, tolerance);
}

TEST_F(PlayerUnitTest, AMemberAtStartTakesItsSlotInTheLevelColour) {
  PlayerUnit& unit = Member();
  Node& n = unit.node();
  EXPECT_EQ(unit.StartState, UnitState::JoinedAtStart);
  EXPECT_EQ(unit.curState, UnitState::JoinedAtStart);
  // The member sits at zero offset under its new parent, although it was made at (2, 0, 0).
  // startPose holds the slot's place as well, and that is where a restart returns it.
  EXPECT_EQ(n.Parent(), slot);
  EXPECT_EQ(n.Position(), Vec3(0.0f, 0.0f, 5.0f));
  EXPECT_EQ(unit.startPose, Vec3(0.0f, 0.0f, 5.0f));
  EXPECT_LT(Angle(n.LocalRotation(), Euler(0.0f, -145.0f, 0.0f)), 0.01f);
  EXPECT_EQ(Playing(unit), "EnemyIdle");
  EXPECT_EQ(scene.Get(unit.mr)->SharedMaterial(0), green.colorMat);
  // A member at start is not reported as Join; it goes directly to TransferComplete, unlike a
  // bystander that walks.
  EXPECT_EQ(Actions(), std::vector<UnitActionState>{UnitActionState::TransferComplete});
  EXPECT_FALSE(Shown(unit.GetArrow));
  // Init recorded the look from the slot to where the unit stood, and the colour pairs.
  EXPECT_LT(Angle(unit.startRot, LookRotation(glm::normalize(Vec3(2.0f, 0.0f, -5.0f)))), 0.01f);
  ExpectColor(unit.StartAlbedo, kUnitGreen);
  ExpectColor(unit.StartHDR, kUnitGreenGlow);
  ExpectColor(unit.EndAlbedo, unit.startUncolorMaterial->color);
  EXPECT_FALSE(unit.bones.empty()) << "the inactive ragdoll's bones are recorded too";
  EXPECT_EQ(unit.bones.front(), unit.mainBone);
}

TEST_F(PlayerUnitTest, ABystanderWaitsUncolouredThenWalksToItsSlotAndJoins) {
  PlayerUnit& unit = Make("prefabs/bystander", {3.0f, 0.0f, 5.0f});
  NodeRef paintCan = scene.CreateNode("PaintCan");
  scene.Get(paintCan)->SetActive(false);
  // Set before OnLevelInit, since entering Uncolor there is what shows these objects; the can
  // starts inactive so the change is visible.
  unit.uncolorObjects = {paintCan};
  unit.OnLevelInit();
  EXPECT_EQ(unit.curState, UnitState::Uncolor);
  EXPECT_TRUE(Shown(unit.GetArrow));
  EXPECT_TRUE(Shown(paintCan)) << "what only the uncoloured carry";
  EXPECT_EQ(Playing(unit), "UncolorIdle");
  EXPECT_EQ(scene.Get(unit.mr)->SharedMaterial(0), unit.startUncolorMaterial);
  EXPECT_EQ(unit.node().Position(), Vec3(3.0f, 0.0f, 5.0f));
  EXPECT_TRUE(reports.empty());

  unit.ChangeState(UnitState::MovingToSquad);
  EXPECT_FALSE(Shown(unit.GetArrow));
  EXPECT_FALSE(Shown(paintCan));
  EXPECT_EQ(Playing(unit), "JoinSquad");
  EXPECT_TRUE(unit.isTransfer);
  EXPECT_EQ(Actions(), std::vector<UnitActionState>{UnitActionState::Join});
  EXPECT_EQ(scene.Get(unit.mr)->SharedMaterial(0), green.colorMat);

  scene.Tick(kFrame);
  EXPECT_NEAR(unit.node().Position().x, 3.0f - unit.JoinSpeed * kFrame, 1e-4f);
  // Walking, it faces along the line from the slot to itself.
  EXPECT_LT(Angle(unit.node().Rotation(), LookRotation(Vec3(1.0f, 0.0f, 0.0f))), 0.01f);
  Run(1.0f);
  EXPECT_FALSE(unit.isTransfer);
  EXPECT_EQ(unit.node().Parent(), slot);
  // Arrival counts from half a unit away, so the check allows for the unit being parented without
  // standing exactly on the slot.
  EXPECT_LE(glm::length(unit.node().Position() - Vec3(0.0f, 0.0f, 5.0f)), 0.5f);
  EXPECT_EQ(Actions(), (std::vector<UnitActionState>{UnitActionState::Join,
                                                     UnitActionState::TransferComplete}));
}

TEST_F(PlayerUnitTest, ARecruitJoinsWithinHalfAUnitOfItsSlot) {
  struct Case {
    float distance;
    int framesToJoin;
  };
  // The distance is tested before the step, and 0.5 itself counts as arrived. From 0.51 the first
  // frame fails the test and walks closer, and the second frame joins; from 0.2 a tick is still
  // needed, because ChangeState alone does not join.
  for (Case c : {Case{0.5f, 1}, Case{0.51f, 2}, Case{0.2f, 1}}) {
    SCOPED_TRACE(c.distance);
    reports.clear();
    PlayerUnit& unit = Make("prefabs/bystander", {c.distance, 0.0f, 5.0f});
    unit.OnLevelInit();
    unit.ChangeState(UnitState::MovingToSquad);
    for (int frame = 1; frame <= c.framesToJoin; ++frame) {
      EXPECT_TRUE(unit.isTransfer) << "frame " << frame;
      scene.Tick(kFrame);
    }
    EXPECT_FALSE(unit.isTransfer);
    EXPECT_EQ(reports.back().second, UnitActionState::TransferComplete);
  }
}

TEST_F(PlayerUnitTest, ATutorialRecruitRunsAndKeepsItsEditorFacing) {
  NodeRef root = Spawn("prefabs/bystander");
  PlayerUnit& unit = *Get<PlayerUnit>(root);
  // Set before Init, which picks the facing to record: a tutorial character keeps its own yaw of
  // 30 degrees, where another unit here would get the look from the slot along positive x.
  unit.TutorialCharacter = true;
  unit.node().SetPositionAndRotation({4.0f, 0.0f, 5.0f}, Euler(0.0f, 30.0f, 0.0f));
  unit.Init({}, slot, green);
  EXPECT_LT(Angle(unit.startRot, Euler(0.0f, 30.0f, 0.0f)), 0.01f);
  unit.OnLevelInit();
  unit.ChangeState(UnitState::MovingToSquad);
  EXPECT_EQ(Playing(unit), "Run");
}

TEST_F(PlayerUnitTest, EachStatePlaysItsAnimation) {
  PlayerUnit& unit = Member();
  const std::pair<UnitState, const char*> table[] = {
      {UnitState::Idle, "EnemyIdle"},       {UnitState::Moving, "Run"},
      {UnitState::MovingWall, "CrouchRun"}, {UnitState::StayWall, "IdleWall"},
      {UnitState::Detected, "IdleWall"},    {UnitState::Finish, "Dance"}};
  for (auto [state, animation] : table) {
    unit.ChangeState(state);
    EXPECT_EQ(unit.curState, state);
    EXPECT_EQ(Playing(unit), animation) << NameOf(state);
  }
  // The last row of the table was Finish, so Dance still playing means the unknown value started
  // no other animation.
  unit.ChangeState(UnitState(42));
  EXPECT_EQ(unit.curState, UnitState(42)) << "a value that is no state is only recorded";
  EXPECT_EQ(Playing(unit), "Dance");
}

TEST_F(PlayerUnitTest, BareGroundFadesTheColourAndKillsWithoutAPush) {
  PlayerUnit& unit = Member();
  unit.detectTime = 2.0f;
  // Loads the new detectTime into the countdown; without it the countdown would still run from the
  // value taken earlier.
  unit.ResetTimer();
  unit.ChangeState(UnitState::Moving);
  // The colour's weight is the share of the countdown left: 60 frames take 1 second off 2, so half
  // is left and the body is midway between EndAlbedo and StartAlbedo.
  const Rgba half = Lerp(unit.EndAlbedo, unit.StartAlbedo, 0.5f);

  for (int frame = 0; frame < 60; ++frame) GroundFrame(unit, false);
  EXPECT_NEAR(unit.curDetectTime, 1.0f, 1e-4f);
  ExpectColor(Body(unit).color, half, 1e-4f);
  EXPECT_TRUE(Shown(unit.DangerIndicator));

  // Paint underfoot: full colour and a full countdown in the same frame.
  GroundFrame(unit, true);
  EXPECT_EQ(unit.curDetectTime, 2.0f);
  ExpectColor(Body(unit).color, kUnitGreen);
  ExpectColor(Body(unit).emissionColor, kUnitGreenGlow);
  EXPECT_FALSE(Shown(unit.DangerIndicator));

  int frames = 0;
  // The cap of 200 ends the loop if the unit never dies; 2 seconds should take about 120 frames.
  while (!unit.isDead && frames < 200) {
    EXPECT_GT(unit.curDetectTime, 0.0f);
    GroundFrame(unit, false);
    ++frames;
  }
  EXPECT_LE(unit.curDetectTime, 0.0f);
  // Subtracting the frame time 120 times can round to just above or just below zero, so death may
  // come one frame to either side.
  EXPECT_NEAR(frames, 120, 1);
  ExpectColor(Body(unit).color, unit.EndAlbedo);
  ExpectColor(Body(unit).emissionColor, unit.EndHDR);
  EXPECT_FALSE(Shown(unit.DangerIndicator));
  EXPECT_EQ(reports.back().second, UnitActionState::Die);
  EXPECT_EQ(reports.back().first, &unit);
  EXPECT_EQ(unit.curState, UnitState::Moving) << "death leaves the state as it was";
  EXPECT_TRUE(unit.node().Parent().IsNull());
  EXPECT_TRUE(scene.Get(unit.mainBone)->ActiveSelf());
  EXPECT_FALSE(scene.Get(unit.anim)->Enabled());
  // Read before another tick, since gravity would give the body a speed of its own.
  EXPECT_EQ(scene.Get(unit.rb)->Velocity(), Vec3(0.0f)) << "no push";
}

TEST_F(PlayerUnitTest, ARecruitOnItsWayIsNeverInDanger) {
  // Twenty units away, so that the walk takes longer than a countdown and CheckDanger would have
  // time to kill if it were counting.
  PlayerUnit& unit = Make("prefabs/bystander", {20.0f, 0.0f, 5.0f});
  unit.OnLevelInit();
  unit.ChangeState(UnitState::MovingToSquad);
  int frames = 0;
  for (; frames < 600; ++frames) {
    scene.Tick(kFrame);
    if (!unit.isTransfer) break;
    unit.CheckDanger(false);
    ASSERT_EQ(unit.curDetectTime, unit.detectTime);
    ASSERT_FALSE(Shown(unit.DangerIndicator));
  }
  EXPECT_GT(frames * kFrame, unit.detectTime) << "the walk outlasts a countdown";
  EXPECT_FALSE(unit.isDead);
}

TEST_F(PlayerUnitTest, DetectedKeepsTheCountdownAndFinishHidesTheDangerMarker) {
  PlayerUnit& unit = Member();
  unit.ChangeState(UnitState::Moving);
  // Half a second on bare ground leaves a partly spent countdown and a worn colour, values that
  // entering Detected must neither refill nor run down.
  for (int frame = 0; frame < 30; ++frame) GroundFrame(unit, false);
  const float left = unit.curDetectTime;
  const Rgba worn = Body(unit).color;
  unit.ChangeState(UnitState::Detected);
  EXPECT_EQ(unit.curDetectTime, left);
  ExpectColor(Body(unit).color, worn);
  EXPECT_TRUE(Shown(unit.DangerIndicator));
  unit.ChangeState(UnitState::Finish);
  EXPECT_FALSE(Shown(unit.DangerIndicator));

  // Cover refills the countdown and the colour.
  unit.ChangeState(UnitState::StayWall);
  EXPECT_EQ(unit.curDetectTime, unit.detectTime);
  ExpectColor(Body(unit).color, kUnitGreen);

  // A restart of a living member in danger takes the marker and the wear away.
  unit.ChangeState(UnitState::Moving);
  for (int frame = 0; frame < 30; ++frame) GroundFrame(unit, false);
  ASSERT_TRUE(Shown(unit.DangerIndicator));
  unit.Reset();
  EXPECT_FALSE(Shown(unit.DangerIndicator));
  EXPECT_EQ(unit.curDetectTime, unit.detectTime);
  ExpectColor(Body(unit).color, kUnitGreen);
}

TEST_F(PlayerUnitTest, TheDeadIgnoreStatesAndSecondDeathsAndFlyWithTwiceThePush) {
  PlayerUnit& unit = Member();
  unit.ChangeState(UnitState::MovingWall);
  unit.Die(kVec3Up);
  const float mass = scene.Get(unit.rb)->mass;
  // The push acts as an impulse, so speed is impulse over mass: with a pushForce of 10 and a mass
  // of 4, the body would leave at twice 10 over 4, which is 5.
  EXPECT_NEAR(scene.Get(unit.rb)->Velocity().y, 2.0f * unit.pushForce / mass, 1e-3f);
  unit.ChangeState(UnitState::Moving);
  unit.Die(kVec3Up);
  EXPECT_EQ(unit.curState, UnitState::MovingWall);
  EXPECT_EQ(Actions(), (std::vector<UnitActionState>{UnitActionState::TransferComplete,
                                                     UnitActionState::Die}));
}

TEST_F(PlayerUnitTest, ARestartBringsTheDeadBackWherePoseAndFacingWereRecorded) {
  PlayerUnit& unit = Member();
  std::vector<Vec3> restPositions = unit.bonesTransforms;
  unit.ChangeState(UnitState::Moving);
  // Moves the slot away so the unit dies far from its start, and a Reset that merely revived it on
  // the spot would fail.
  scene.Get(slot)->SetPosition({0.0f, 0.0f, 12.0f});
  Run(0.2f);
  unit.Die(kVec3Up);
  Run(1.0f);  // the ragdoll flies and falls
  Node& spine = *scene.Get(unit.bones[1]);
  ASSERT_NE(spine.LocalPosition(), restPositions[1]);

  // The slot goes back to z 5 so that rejoining it and returning to startPose mean the same place.
  scene.Get(slot)->SetPosition({0.0f, 0.0f, 5.0f});
  reports.clear();
  unit.Reset();
  EXPECT_FALSE(unit.isDead);
  EXPECT_EQ(unit.curState, UnitState::JoinedAtStart);
  EXPECT_EQ(Actions(), std::vector<UnitActionState>{UnitActionState::TransferComplete});
  EXPECT_EQ(unit.node().Parent(), slot) << "a member at start rejoins its slot";
  EXPECT_EQ(unit.node().Position(), unit.startPose);
  EXPECT_LT(Angle(unit.node().Rotation(), unit.startRot), 0.01f)
      << "the facing Init recorded, not the joining yaw";
  EXPECT_FALSE(scene.Get(unit.mainBone)->ActiveSelf());
  EXPECT_TRUE(scene.Get(unit.anim)->Enabled());
  for (size_t i = 0; i < unit.bones.size(); ++i) {
    EXPECT_EQ(scene.Get(unit.bones[i])->LocalPosition(), restPositions[i]) << i;
  }
  EXPECT_EQ(scene.Get(unit.rb)->node().LocalPosition(), unit.startPelvisPose);
  EXPECT_FALSE(Shown(unit.DangerIndicator));
  // Alive again: the ground check counts down once more.
  GroundFrame(unit, false);
  EXPECT_LT(unit.curDetectTime, unit.detectTime);
}

TEST_F(PlayerUnitTest, ARestartAfterTheRagdollCameToRestAndFrozeDiesAfreshNextTime) {
  NodeRef floor = scene.CreateNode("Floor");
  scene.Get(floor)->SetPosition({0.0f, -0.5f, 0.0f});
  scene.AddComponent<BoxCollider>(floor, [](BoxCollider& box) { box.size = {40, 1, 40}; });
  PlayerUnit& unit = Member();
  std::vector<Vec3> restPositions = unit.bonesTransforms;
  // Counts bones whose body is frozen. A bone without a RigidBody counts as not frozen, so the
  // assertion below also demands a body on every bone.
  auto frozen = [&] {
    int n = 0;
    for (NodeRef bone : unit.bones) {
      RigidBody* body = scene.Get(bone)->GetComponent<RigidBody>();
      n += body && body->IsFrozen() ? 1 : 0;
    }
    return n;
  };
  unit.Die(kVec3Up);
  // Taken before any tick so that gravity has not touched it, which allows the exact comparison
  // with the second throw.
  const Vec3 thrown = scene.Get(unit.rb)->Velocity();
  // Settled while the body still lies, before it fades out of the world.
  for (float t = 0.0f; t < PlayerUnit::kCorpseTime && frozen() < int(unit.bones.size()); t += 0.1f)
    Run(0.1f);
  ASSERT_EQ(frozen(), int(unit.bones.size())) << "every bone, settled on the floor";

  unit.Reset();
  for (size_t i = 0; i < unit.bones.size(); ++i) {
    EXPECT_EQ(scene.Get(unit.bones[i])->LocalPosition(), restPositions[i]) << i;
  }
  unit.Die(kVec3Up);
  // The frozen state from the first death must be gone when the second begins, or the two throws
  // would not start from equal bodies.
  EXPECT_EQ(frozen(), 0);
  EXPECT_EQ(scene.Get(unit.rb)->Velocity(), thrown) << "thrown as on its first death";
}

// A fallen member lies a few seconds, fades out, and is then out of the world: not drawn, and
// no ray meets it. A restart brings it back whole, and its next death fades again.
TEST_F(PlayerUnitTest, AFallenMemberFadesOutThenLeavesTheWorldUntilARestart) {
  PlayerUnit& unit = Member();
  BodyPartRenderer& body = *scene.Get(unit.mr);
  const float opaque = body.CurrentMaterial(0).color.a;
  auto rayMeetsBody = [&] {
    // Aims at the pelvis body, because the ragdoll can drift away from the root, and asks about
    // the unit's root node.
    return RayFromAboveMeets(scene.Get(unit.rb)->node().Position(), unit.node().Ref());
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    unit.Die(Vec3(0.0f));
    // Half way into the fade. The wide band from 0.2 to 0.8 leaves room for frame rounding while
    // still excluding both ends.
    Run(PlayerUnit::kCorpseTime + PlayerUnit::kCorpseFadeTime * 0.5f);
    const float alpha = body.CurrentMaterial(0).color.a;
    EXPECT_GT(alpha, 0.2f);
    EXPECT_LT(alpha, 0.8f);
    EXPECT_TRUE(body.IsLive());
    EXPECT_TRUE(rayMeetsBody()) << "still there while it fades";
    // With the half already run this comes to one and a half fade times, well past the end.
    Run(PlayerUnit::kCorpseFadeTime);
    EXPECT_TRUE(unit.CorpseGone());
    EXPECT_FALSE(body.IsLive());
    EXPECT_FALSE(rayMeetsBody());

    unit.Reset();
    EXPECT_FALSE(unit.CorpseGone());
    EXPECT_TRUE(body.IsLive());
    EXPECT_EQ(body.CurrentMaterial(0).color.a, opaque);
    EXPECT_EQ(unit.node().Position(), unit.startPose);
    EXPECT_FALSE(scene.Get(unit.mainBone)->ActiveSelf());
  }
}

TEST_F(PlayerUnitTest, ARestartPutsABystanderBackUncolouredWhereItStood) {
  // At z 8 the start differs from the slot in two axes, and at about 4.2 units away it joins
  // within the second that follows.
  PlayerUnit& unit = Make("prefabs/bystander", {3.0f, 0.0f, 8.0f});
  unit.OnLevelInit();
  unit.ChangeState(UnitState::MovingToSquad);
  Run(1.0f);
  ASSERT_EQ(unit.node().Parent(), slot);
  unit.Reset();
  EXPECT_EQ(unit.curState, UnitState::Uncolor);
  EXPECT_TRUE(unit.node().Parent().IsNull());
  EXPECT_EQ(unit.node().Position(), Vec3(3.0f, 0.0f, 8.0f));
  EXPECT_TRUE(Shown(unit.GetArrow)) << "Uncolor shows the arrow after Reset hid it";
  EXPECT_EQ(scene.Get(unit.mr)->SharedMaterial(0), unit.startUncolorMaterial);
}

}  // namespace
}  // namespace ink::test
