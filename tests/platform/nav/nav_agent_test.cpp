// Agents on a real DetourCrowd over navmeshes baked by Recast: walking around walls,
// crowding without overlap, leaving and rejoining the crowd, waiting for a navmesh.
#include "platform/nav/nav_agent.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "platform/services/log.h"
#include "tests/platform/nav/nav_fixture.h"
#include "tests/platform/scene/probe.h"

namespace ink::test {
namespace {

using NavAgentTest = NavFixture;

TEST_F(NavAgentTest, WalksAroundAWallToADestinationBehindIt) {
  Surface(WalledFloor());
  NavAgent& agent = Agent({1.0f, 0.0f, -5.0f});
  ASSERT_TRUE(agent.IsOnNavMesh());
  ASSERT_TRUE(agent.SetDestination({-1.0f, 0.0f, 5.0f}));

  Vec3 last = At(agent);
  float travelled = 0.0f;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    Frames(1);
    Vec3 now = At(agent);
    // Its body (radius 0.4) keeps out of the wall, not only its centre.
    ASSERT_FALSE(kMiddleWall.Contains(now, -0.3f)) << "frame " << frame;
    // Sides of the wall swap only around its ends.
    if ((last.z < 0.0f) != (now.z < 0.0f)) {
      EXPECT_GT(std::abs(now.x), 6.0f);
    }
    travelled += glm::distance(last, now);
    last = now;
  }
  EXPECT_LT(glm::distance(At(agent), Vec3{-1.0f, 0.0f, 5.0f}), 0.3f);
  // Straight through would be 10 m; round the end of the wall is about 17.
  EXPECT_GT(travelled, 15.0f);
  EXPECT_LT(agent.RemainingDistance(), 0.3f);
  EXPECT_LT(glm::length(agent.Velocity()), 0.1f);
}

TEST_F(NavAgentTest, ACrowdSentToOnePointGathersThereWithoutOverlapping) {
  NavBakeInput open;
  AddFloor(open, {0.0f, 0.0f, 0.0f}, 30.0f, 30.0f);
  Surface(open);
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 20; ++i) {
    agents.push_back(&Agent({-6.0f + 3.0f * float(i % 5), 0.0f, -10.0f + 1.5f * float(i / 5)}));
  }
  const Vec3 goal{0.0f, 0.0f, 8.0f};
  for (NavAgent* agent : agents) agent->SetDestination(goal);
  Frames(60 * 20);

  for (size_t i = 0; i < agents.size(); ++i) {
    EXPECT_LT(glm::distance(At(*agents[i]), goal), 4.0f) << "agent " << i;
    for (size_t j = i + 1; j < agents.size(); ++j) {
      EXPECT_GE(glm::distance(At(*agents[i]), At(*agents[j])), 2.0f * 0.4f * 0.9f)
          << "agents " << i << " and " << j;
    }
  }
}

TEST_F(NavAgentTest, DisabledAgentLeavesTheCrowdAndItsNodeStops) {
  Surface(WalledFloor());
  NavAgent& agent = Agent({-8.0f, 0.0f, -5.0f});
  agent.SetDestination({8.0f, 0.0f, -5.0f});
  Frames(60);
  ASSERT_EQ(navigation.CrowdCount(), 1);
  ASSERT_GT(glm::length(agent.Velocity()), 1.0f);

  agent.SetEnabled(false);
  EXPECT_EQ(navigation.CrowdCount(), 0);
  EXPECT_EQ(agent.Velocity(), Vec3{0.0f});
  Vec3 stoppedAt = At(agent);
  Frames(60);
  EXPECT_EQ(At(agent), stoppedAt);

  // Moved by the game while out of the crowd, it rejoins where it was put, with the same
  // destination.
  agent.node().SetPosition({-8.0f, 0.0f, 5.0f});
  agent.SetEnabled(true);
  EXPECT_EQ(navigation.CrowdCount(), 1);
  Frames(60 * 8);
  EXPECT_LT(glm::distance(At(agent), Vec3{8.0f, 0.0f, -5.0f}), 0.3f);

  scene.Destroy(agent.NodeHandle());
  Frames(1);
  EXPECT_EQ(navigation.CrowdCount(), 0);
}

TEST_F(NavAgentTest, AgentsEnabledBeforeTheNavmeshJoinWhenItArrivesAndWaitWhenItGoes) {
  NavAgent& agent = Agent({-8.0f, 0.0f, -5.0f});
  agent.SetDestination({8.0f, 0.0f, -5.0f});
  Frames(10);
  EXPECT_EQ(navigation.WaitingCount(), 1);
  EXPECT_EQ(At(agent), (Vec3{-8.0f, 0.0f, -5.0f}));

  NavSurface& surface = Surface(WalledFloor());
  EXPECT_TRUE(surface.IsLoaded());
  EXPECT_EQ(navigation.WaitingCount(), 0);
  Frames(60);
  EXPECT_GT(At(agent).x, -6.0f);

  surface.node().SetActive(false);
  EXPECT_FALSE(navigation.HasNavMesh());
  EXPECT_EQ(navigation.WaitingCount(), 1);
  Vec3 waitingAt = At(agent);
  Frames(30);
  EXPECT_EQ(At(agent), waitingAt);

  surface.node().SetActive(true);
  Frames(60 * 8);
  EXPECT_LT(glm::distance(At(agent), Vec3{8.0f, 0.0f, -5.0f}), 0.3f);
}

TEST_F(NavAgentTest, FacesTheWayItWalksAndStopsShortByItsStoppingDistance) {
  Surface(WalledFloor());
  NavAgent& agent = Agent({-8.0f, 0.0f, -5.0f});
  agent.stoppingDistance = 2.0f;
  agent.SetDestination({8.0f, 0.0f, -5.0f});
  Frames(60);
  EXPECT_GT(glm::dot(agent.node().Forward(), kVec3Right), 0.95f);

  Frames(60 * 8);
  float remaining = agent.RemainingDistance();
  EXPECT_LE(remaining, 2.0f);
  EXPECT_GT(remaining, 1.0f);
  EXPECT_LT(glm::length(agent.Velocity()), 0.1f);
}

TEST_F(NavAgentTest, WarpMovesWithoutWalkingOffMeshPointsAreRefusedAndSpeedChangesTakeEffect) {
  Surface(WalledFloor());
  NavAgent& agent = Agent({-8.0f, 0.0f, -5.0f});
  EXPECT_TRUE(agent.Warp({-8.0f, 0.0f, 5.0f}));
  EXPECT_LT(glm::distance(At(agent), Vec3{-8.0f, 0.0f, 5.0f}), 0.15f);
  EXPECT_FALSE(agent.Warp({50.0f, 0.0f, 50.0f}));
  agent.Warp({-8.0f, 0.0f, 5.0f});
  // Asked again every frame, a destination off the mesh stays refused and the agent stays put.
  EXPECT_FALSE(agent.SetDestination({50.0f, 0.0f, 50.0f}));
  Frames(30);
  EXPECT_FALSE(agent.SetDestination({50.0f, 0.0f, 50.0f}));
  EXPECT_LT(glm::distance(At(agent), Vec3{-8.0f, 0.0f, 5.0f}), 0.15f);

  agent.speed = 1.0f;
  agent.SetDestination({8.0f, 0.0f, 5.0f});
  Frames(120);
  EXPECT_NEAR(glm::length(agent.Velocity()), 1.0f, 0.05f);
  agent.speed = 4.0f;
  Frames(60);
  EXPECT_NEAR(glm::length(agent.Velocity()), 4.0f, 0.1f);
}

TEST_F(NavAgentTest, AgentsPastTheCrowdsSizeWaitForAPlaceAndAreToldOnce) {
  Surface(WalledFloor());
  LogCapture said(scene.log());
  std::vector<NavAgent*> agents;
  for (int i = 0; i < Navigation::kMaxAgents + 2; ++i) {
    agents.push_back(&Agent({-9.0f + 0.7f * float(i % 26), 0.0f, -9.0f + 0.7f * float(i / 26)}));
  }
  Frames(5);
  EXPECT_EQ(navigation.CrowdCount(), Navigation::kMaxAgents);
  EXPECT_EQ(navigation.WaitingCount(), 2);
  EXPECT_EQ(said.Count(LogLevel::Warning, "the crowd is full"), 2);

  agents.front()->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(navigation.CrowdCount(), Navigation::kMaxAgents);
  EXPECT_EQ(navigation.WaitingCount(), 1);
}

// A level change: the old level's tree, an agent still walking in it, is destroyed at the end
// of the frame in which the next level's navmesh arrives. The old agent goes with its level
// and never joins the new mesh, where it would stand off it.
TEST_F(NavAgentTest, AnAgentWhoseLevelIsBeingDestroyedDoesNotJoinTheNextNavmesh) {
  NavSurface& old = Surface(WalledFloor());
  NavAgent& leaving = Agent({-8.0f, 0.0f, -5.0f}, "Leaving");
  leaving.node().SetParent(old.NodeHandle());
  leaving.SetDestination({8.0f, 0.0f, -5.0f});
  Frames(10);
  ASSERT_EQ(navigation.CrowdCount(), 1);

  LogCapture said(scene.log());
  NavAgent* arriving = nullptr;
  int crowdInTheFrame = -1;
  Probe& change = scene.AddComponent<Probe>(scene.CreateNode("LevelChange"));
  change.onUpdate = [&](Probe&) {
    if (arriving) return;
    scene.Destroy(old.NodeHandle());
    NavBakeInput elsewhere;
    AddFloor(elsewhere, {0.0f, 0.0f, 100.0f}, 20.0f, 20.0f);
    Surface(elsewhere);
    arriving = &Agent({0.0f, 0.0f, 100.0f}, "Arriving");
    crowdInTheFrame = navigation.CrowdCount();
  };
  Frames(2);
  ASSERT_NE(arriving, nullptr);
  EXPECT_EQ(crowdInTheFrame, 1) << "only the arriving agent walks the new mesh";
  EXPECT_TRUE(navigation.HasNavMesh());
  EXPECT_EQ(navigation.CrowdCount(), 1);
  EXPECT_EQ(navigation.WaitingCount(), 0);
  EXPECT_TRUE(arriving->IsOnNavMesh());
  EXPECT_EQ(said.Count(LogLevel::Warning, "off the navmesh"), 0);
}

}  // namespace
}  // namespace ink::test
