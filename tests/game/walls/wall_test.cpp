// Cover walls, their stops and the finish on the shipped templates: painting with one hit,
// the restart, stop numbering, and the finish closing at the first arrival.
#include <gtest/gtest.h>

#include <set>

#include "game/walls/finish.h"
#include "game/walls/wall.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"
#include "tests/game/walls/wall_colours.h"

namespace ink::test {
namespace {

// Differs from both kGreen and kGreenGlow, so a check on the glow effect's colour tells which of
// the squad's colours it was given.
constexpr Rgba kGreenSplash{0.2f, 1.0f, 0.3f, 1.0f};

class WallTest : public GameFixture {
 protected:
  WallTest()
      : green(MakeColor(ColorState::GREEN, kGreen, kGreenGlow, kGreenSplash)),
        blue(MakeColor(ColorState::BLUE, {0.1f, 0.2f, 0.9f, 1.0f}, {}, {})) {}

  // Walls start in blue and are painted with green, the first two colours of the session. The
  // callback only counts how often an army is released, which lets the stops be triggered without
  // any enemies.
  Wall& MakeWall(const std::string& prefab) {
    Wall& wall = *Get<Wall>(Spawn(prefab));
    SessionInfo info(blue, green, {}, [this](const std::vector<Ref<Enemy>>&) { ++armies; }, {});
    wall.Init(info);
    return wall;
  }
  const Material& Shows(const Wall& wall) { return scene.Get(wall.mr)->CurrentMaterial(0); }
  bool ArrowsShown(const Wall& wall) { return scene.Get(wall.tutorialArrows)->ActiveSelf(); }

  ColorInfo green;
  ColorInfo blue;
  int armies = 0;
};

TEST_F(WallTest, OneHitPaintsAWallAndASecondChangesNothing) {
  Wall& wall = MakeWall("prefabs/wall_1");
  EXPECT_EQ(wall.state, ColorState::BLUE);
  EXPECT_EQ(wall.lives, 1.0f);
  EXPECT_FALSE(wall.colored);
  EXPECT_TRUE(ArrowsShown(wall));
  EXPECT_EQ(scene.Get(wall.mr)->SharedMaterial(0), wall.standardMat);
  // Until the first hit the renderer draws with the shared material. An instance made by Init
  // would mean that the wall had already changed its look.
  EXPECT_FALSE(scene.Get(wall.mr)->HasInstance(0)) << "Init leaves the look as configured";
  EXPECT_EQ(scene.Get(wall.mr)->node().Tag(), "Wall");

  wall.ChangeState(green);
  ParticleEmitter& glow = *scene.Get(wall.glowPs);
  EXPECT_TRUE(wall.colored);
  EXPECT_EQ(wall.state, ColorState::GREEN);
  EXPECT_EQ(wall.curLife, 0.0f);
  EXPECT_FALSE(ArrowsShown(wall));
  EXPECT_TRUE(glow.IsPlaying());
  EXPECT_EQ(glow.startColor, kGreenSplash);
  // No frame has been ticked since ChangeState, so the colour and the glow must be in place as
  // soon as the call returns.
  EXPECT_EQ(Shows(wall).color, kGreen);
  EXPECT_EQ(Shows(wall).emissionColor, kGreenGlow);

  // The glow is still playing from the first hit, so it is stopped here. If it plays after the
  // second call, that call started it again.
  glow.Stop();
  ColorInfo other = MakeColor(ColorState::PINK, {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1});
  wall.ChangeState(other);
  EXPECT_FALSE(glow.IsPlaying()) << "no second glow";
  EXPECT_EQ(wall.state, ColorState::GREEN);
  EXPECT_EQ(Shows(wall).color, kGreen);
}

TEST_F(WallTest, AWallOfSeveralLivesShowsItsProgress) {
  Wall& wall = MakeWall("prefabs/wall_1");
  // Both are set because Init has already filled curLife from a wall of one life. With 2 of 2, one
  // hit leaves half and the next one paints the wall.
  wall.lives = wall.curLife = 2.0f;
  wall.ChangeState(green);
  EXPECT_FALSE(wall.colored);
  EXPECT_EQ(wall.state, ColorState::BLUE);
  // Half the lives gone puts the colour midway between EndAlbedo, which an unpainted wall shows,
  // and StartAlbedo. The tolerance allows for rounding in the blend.
  Rgba half = Lerp(wall.EndAlbedo, wall.StartAlbedo, 0.5f);
  EXPECT_NEAR(Shows(wall).color.r, half.r, 1e-6f);
  EXPECT_NEAR(Shows(wall).color.g, half.g, 1e-6f);
  wall.ChangeState(green);
  EXPECT_TRUE(wall.colored);
}

TEST_F(WallTest, ARestartUnpaintsTheWallInItsStartingColour) {
  Wall& wall = MakeWall("prefabs/wall_2");
  wall.ChangeState(green);
  wall.Reset();
  EXPECT_FALSE(wall.colored);
  EXPECT_EQ(wall.state, ColorState::BLUE);
  EXPECT_EQ(wall.curLife, 1.0f);
  EXPECT_TRUE(ArrowsShown(wall));
  // EndAlbedo and EndHDR are the look of the unpainted wall, taken from the standard material, so
  // a restart returns to them and not to the Start pair.
  EXPECT_EQ(Shows(wall).color, wall.EndAlbedo);
  EXPECT_EQ(Shows(wall).emissionColor, wall.EndHDR);
  EXPECT_EQ(wall.EndAlbedo, wall.standardMat->color);
  wall.ChangeState(green);
  EXPECT_TRUE(wall.colored) << "one hit paints it again";
}

TEST_F(WallTest, StopsAreNumberedInOrderAndKnowTheirWall) {
  struct Case {
    const char* prefab;
    size_t stops;
  };
  for (Case c : {Case{"prefabs/wall_1", 1}, Case{"prefabs/wall_2", 2}, Case{"prefabs/wall_3", 3}}) {
    SCOPED_TRACE(c.prefab);
    Wall& wall = MakeWall(c.prefab);
    ASSERT_EQ(wall.nodes.size(), c.stops);
    for (size_t i = 0; i < c.stops; ++i) {
      WallWayPoint& stop = *scene.Get(wall.nodes[i]);
      EXPECT_EQ(stop.index, int32_t(i));
      EXPECT_EQ(stop.isSingle, c.stops == 1);
      EXPECT_EQ(stop.wall, Scene::RefTo(wall));
      EXPECT_FALSE(stop.isFinish);
      EXPECT_GT(stop.timedelayTime, 0.0f);
      // Behind the wall, on the squad's side.
      EXPECT_LT(stop.node().Position().z, wall.node().Position().z);
      // A stop without an army releases nothing.
      ASSERT_TRUE(stop.onArmyAppear);
      stop.OnWayPointCome();
    }
  }
  // Counted over all the stops of the three walls, so a single stray release anywhere fails here.
  EXPECT_EQ(armies, 0);
}

class FinishTest : public WallTest {
 protected:
  // Finish needs both Init calls: the first brings the callback for an enemy win and the level's
  // colour, the second sets it up as a stop on the squad's way.
  FinishTest() {
    finish = Get<Finish>(Spawn("prefabs/finish"));
    finish->Init([this] { ++enemyWins; }, green);
    finish->Init(0, true, SessionInfo(), {});
  }
  int Playing() {
    // Adds one for each effect that is playing, so equality with finishPs.size() means that all of
    // them are.
    int playing = 0;
    for (Ref<ParticleEmitter> e : finish->finishPs) playing += scene.Get(e)->IsPlaying();
    return playing;
  }

  Finish* finish = nullptr;
  int enemyWins = 0;
};

TEST_F(FinishTest, TakesTheLevelColourAndKnowsItIsTheFinish) {
  EXPECT_TRUE(finish->isFinish);
  ASSERT_FALSE(finish->mr.empty());
  for (Ref<MeshRenderer> r : finish->mr) EXPECT_EQ(scene.Get(r)->SharedMaterial(0), green.colorMat);
  EXPECT_EQ(Playing(), 0);
}

TEST_F(FinishTest, TheFirstEnemyClosesItOnceHoweverManyArrive) {
  // Only the call that closes the finish returns true and reports the win. Later arrivals get
  // false, and the callback isn't run again.
  EXPECT_TRUE(finish->OnEnemyFinish());
  EXPECT_FALSE(finish->OnEnemyFinish());
  EXPECT_FALSE(finish->OnEnemyFinish());
  EXPECT_EQ(enemyWins, 1);
  EXPECT_TRUE(finish->isFinished);
  EXPECT_EQ(Playing(), int(finish->finishPs.size()));
}

TEST_F(FinishTest, TheSquadFirstMeansNoEnemyWinsAndAResetOpensItAgain) {
  // The squad's arrival closes the finish as well, so the enemy after it is turned away without a
  // win. Once Reset has opened it, the same call counts as the first arrival.
  finish->OnWayPointCome();
  EXPECT_EQ(Playing(), int(finish->finishPs.size()));
  EXPECT_FALSE(finish->OnEnemyFinish());
  EXPECT_EQ(enemyWins, 0);
  finish->Reset();
  EXPECT_FALSE(finish->isFinished);
  EXPECT_TRUE(finish->OnEnemyFinish());
  EXPECT_EQ(enemyWins, 1);
}

// An enemy first shows the effects in the enemies' colour, not the celebration's; a restart
// leaves nothing in the air and gives the squad its own colours back.
TEST_F(FinishTest, AnEnemyFirstPlaysTheEffectsInItsColourAndARestartStopsThem) {
  std::vector<Rgba> own;
  for (Ref<ParticleEmitter> e : finish->finishPs) own.push_back(scene.Get(e)->startColor);
  // The first and last colours must differ, or a Reset that gave one colour to all the effects
  // would pass the comparison below.
  ASSERT_NE(own.front(), own.back()) << "the celebration has colours of its own";
  finish->OnEnemyFinish();
  // Particles carry the colour they were born with, so the effects need time to emit some before
  // their colour can be checked.
  Run(0.5f);
  for (Ref<ParticleEmitter> ref : finish->finishPs) {
    const ParticleEmitter& e = *scene.Get(ref);
    ASSERT_FALSE(e.Particles().empty());
    for (const Particle& p : e.Particles()) {
      EXPECT_EQ(p.color.r, finish->enemyColor.r);
      EXPECT_EQ(p.color.g, finish->enemyColor.g);
    }
  }
  finish->Reset();
  EXPECT_EQ(Playing(), 0);
  for (size_t i = 0; i < own.size(); ++i) {
    const ParticleEmitter& e = *scene.Get(finish->finishPs[i]);
    // Stopping the emitter isn't enough: the particles already in the air have to go too. The
    // second run then shows that no burst was left waiting.
    EXPECT_TRUE(e.Particles().empty());
    EXPECT_EQ(e.startColor, own[i]);
  }
  Run(0.5f);
  for (Ref<ParticleEmitter> ref : finish->finishPs)
    EXPECT_TRUE(scene.Get(ref)->Particles().empty());
  finish->OnWayPointCome();
  Run(0.2f);
  EXPECT_EQ(scene.Get(finish->finishPs.front())->Particles().front().color.r, own.front().r);
}

TEST_F(FinishTest, EnemiesPickEveryFinishPoint) {
  std::set<uint32_t> picked;
  // The pick is random, so 60 draws make a missed point very unlikely only while the list is
  // short. With five equally likely points the chance of missing one is below 1 in 100,000; a much
  // longer list would need more draws.
  for (int i = 0; i < 60; ++i) {
    NodeRef point = finish->GetRandomFinishPoint();
    ASSERT_NE(std::find(finish->playersPoints.begin(), finish->playersPoints.end(), point),
              finish->playersPoints.end());
    picked.insert(point.index);
  }
  EXPECT_EQ(picked.size(), finish->playersPoints.size());
  finish->playersPoints.clear();
  EXPECT_TRUE(finish->GetRandomFinishPoint().IsNull()) << "no points: no crash";
}

}  // namespace
}  // namespace ink::test
