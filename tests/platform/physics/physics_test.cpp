// Physics on a real headless scene and real Bullet, stepped one fixed step at a time: layer
// pairs, raycasts with masks and texture coordinates, force modes, bodies of inactive nodes,
// kinematic and static bodies that follow their nodes. First contacts are in contact_test.cpp.
#include "platform/physics/physics.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/services/log.h"

namespace ink {
namespace {

// Builds small scenes from the fixture's floors and balls and compares what rays, positions and
// velocities report with values worked out from sizes, speeds and the 0.02 s step. Edits go in
// through nodes and components. Several tests cast a ray straight after an edit with no step
// between, so they also require the physics world to pick up the change at once, while motion is
// checked after Steps. Tests that loop over variants destroy their nodes at the end of a pass,
// because the fixture's scene lasts for the whole test. The determinism test makes its own two
// scenes instead.
constexpr float kStep = Time::kFixedDeltaTime;
// Every layer but 9, as the ground painter asks for.
constexpr uint32_t kAllButLayer9 = uint32_t(-513);

using PhysicsTest = PhysicsFixture;

TEST_F(PhysicsTest, LayersSwitchedOffNeverTouchAndTheBallFallsThrough) {
  // The pair is set as (9, 10) and asked for as (10, 9), so the setting has to be symmetric. Layer
  // 9 against itself must stay on, which shows that only the named pair was changed.
  physics().SetLayerCollision(9, 10, false);
  EXPECT_FALSE(physics().LayersCollide(10, 9));
  EXPECT_TRUE(physics().LayersCollide(9, 9));
  NodeRef floor = BoxFloor(0.0f, 10);
  NodeRef ball = Ball({0.0f, 1.0f, 0.0f}, 9);
  // The sweep of a fast ball keeps to the same pairs.
  NodeRef fast = Ball({3.0f, 1.0f, 0.0f}, 9, [](RigidBody& rb) { rb.continuousCollision = true; });
  // At 60 units a second the ball covers 1.2 units a step, more than the slab's thickness of 1, so
  // its continuous sweep is what could still catch the floor if it ignored the layer pairs.
  Body(fast).SetVelocity({0.0f, -60.0f, 0.0f});
  Steps(50);
  for (NodeRef b : {ball, fast}) {
    EXPECT_TRUE(Contacts(b).touched.empty());
    // Fifty steps are one second, in which gravity alone takes a ball from y = 1 to about -4. A
    // ball held by the floor would stay at 0.25, so -1 separates the two outcomes clearly.
    EXPECT_LT(N(b).Position().y, -1.0f);
  }
  EXPECT_TRUE(Contacts(floor).touched.empty());
}

TEST_F(PhysicsTest, SwitchingAPairOffUnderARestingBallLetsItFall) {
  BoxFloor(0.0f, 10);
  NodeRef ball = Ball({0.0f, 0.5f, 0.0f}, 9);
  Steps(60);
  ASSERT_NEAR(N(ball).Position().y, 0.25f, 0.02f);
  // The ball is already touching the floor here, so the switch has to end an existing contact and
  // not just filter new ones. In the 0.6 s that follow, a free ball drops about 1.8 units, well
  // past the -0.5 checked below.
  physics().SetLayerCollision(10, 9, false);
  Steps(30);
  EXPECT_LT(N(ball).Position().y, -0.5f);
  physics().SetLayerCollision(9, 10, true);
  EXPECT_TRUE(physics().LayersCollide(9, 10));
}

TEST_F(PhysicsTest, ARayThatLeavesOutLayer9PassesItsBoxAndHitsTheFloorBehind) {
  for (FloorKind kind : {FloorKind::Mesh, FloorKind::Box}) {
    NodeRef floor = Floor(kind);
    NodeRef wall = NodeAt("Wall", {2.0f, 2.0f, -3.0f}, 9);
    scene_.AddComponent<BoxCollider>(wall);

    // The ray runs straight down through the middle of the wall, whose box spans y = 1.5 to 2.5.
    // With layer 9 cleared from the mask it must go on to the floor at y = 0, a distance of 5.
    auto hit = physics().Raycast({2.0f, 5.0f, -3.0f}, {0.0f, -1.0f, 0.0f}, Physics::kUnlimited,
                                 kAllButLayer9);
    ASSERT_TRUE(hit) << Name(kind);
    EXPECT_EQ(hit->node, floor) << Name(kind);
    EXPECT_NEAR(hit->distance, 5.0f, 1e-3f) << Name(kind);
    EXPECT_NEAR(glm::length(hit->point - Vec3{2.0f, 0.0f, -3.0f}), 0.0f, 1e-3f) << Name(kind);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f) << Name(kind);
    ASSERT_TRUE(hit->hasTextureCoord) << Name(kind);
    // The plane's (0,0) is its -x/-z corner, 10 units wide.
    EXPECT_NEAR(hit->textureCoord.x, 0.7f, 1e-3f) << Name(kind);
    // The hit at z = -3 gives (-3 + 5) / 10 = 0.2, just as x = 2 gives 0.7 above. Both floor kinds
    // must agree, so a box's top face has to map like the plane.
    EXPECT_NEAR(hit->textureCoord.y, 0.2f, 1e-3f) << Name(kind);
    EXPECT_FALSE(hit->collider.IsNull()) << Name(kind);

    // With the default mask the same wall is hit first, at its top: 5 - 2.5 = 2.5. Aiming 0.25 off
    // the wall's centre makes u = 0.75 and v = 0.5, so swapped coordinates would show.
    auto blocked = physics().Raycast({2.25f, 5.0f, -3.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(blocked) << Name(kind);
    EXPECT_EQ(blocked->node, wall) << Name(kind);
    EXPECT_NEAR(blocked->distance, 2.5f, 1e-3f) << Name(kind);
    EXPECT_NEAR(blocked->textureCoord.x, 0.75f, 1e-3f) << Name(kind);
    EXPECT_NEAR(blocked->textureCoord.y, 0.5f, 1e-3f) << Name(kind);
    // No step runs before the next pass, so the destroyed floor must leave the world at once.
    // Otherwise two floors would share the top y = 0 and the node check could meet the old one.
    scene_.Destroy(floor);
    scene_.Destroy(wall);
  }
}

TEST_F(PhysicsTest, ASlantedRayReadsTheMeshFloorsTextureCoordinateBetweenVertices) {
  // The direction used below is not unit length. From y = 11 it takes 11 times the vector to reach
  // the floor, giving x = 3.3 and z = 2.2, and so (3.3 + 5) / 10 = 0.83 and (2.2 + 5) / 10 = 0.72.
  MeshFloor();
  // Lands at (3.3, 0, 2.2): inside a triangle of the 10 x 10 grid, not on a vertex.
  auto hit = physics().Raycast({0.0f, 11.0f, 0.0f}, {0.3f, -1.0f, 0.2f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 3.3f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 2.2f, 1e-3f);
  EXPECT_NEAR(hit->textureCoord.x, 0.83f, 1e-4f);
  EXPECT_NEAR(hit->textureCoord.y, 0.72f, 1e-4f);
}

TEST_F(PhysicsTest, BoxFacesMapTextureCoordinatesAsTheBoxMeshDoes) {
  // Both turned and stretched the same way, so the mapping holds in the node's own space.
  const Quat turn = Euler(10.0f, 30.0f, 0.0f);
  const Vec3 stretch{2.0f, 1.0f, 3.0f};
  NodeRef box = NodeAt("Box", {0.0f, 0.0f, 0.0f});
  // The mesh twin stands 100 units away along z, so a ray meant for one shape cannot meet the
  // other and the same ray can be reused with a plain shift.
  NodeRef mesh = NodeAt("BoxMesh", {0.0f, 0.0f, 100.0f});
  for (NodeRef n : {box, mesh}) {
    N(n).SetLocalRotation(turn);
    N(n).SetLocalScale(stretch);
  }
  scene_.AddComponent<BoxCollider>(box);
  auto boxMesh = std::make_shared<const Mesh>(MakeBoxMesh());
  scene_.AddComponent<MeshCollider>(mesh, [&](MeshCollider& c) { c.mesh = boxMesh; });
  const Vec3 directions[] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
  for (Vec3 local : directions) {
    // Off the face's centre in both of its directions, so a flipped axis shows.
    Vec3 offset = Vec3{0.2f, 0.3f, 0.1f} * (Vec3(1.0f) - glm::abs(local));
    // The start is built in the node's own space, three units back from the centre and so outside
    // the face at 0.5, then scaled and turned into the world. The offsets reach 0.3 at most, which
    // keeps the ray inside the face.
    Vec3 origin = N(box).TransformPoint(offset - local * 3.0f);
    // Rotation alone is enough here: the local directions lie along the axes, where the stretch
    // would change only their length.
    Vec3 dir = turn * local;
    auto onBox = physics().Raycast(origin, dir);
    auto onMesh = physics().Raycast(origin + Vec3{0.0f, 0.0f, 100.0f}, dir);
    ASSERT_TRUE(onBox && onMesh);
    ASSERT_EQ(onBox->node, box);
    ASSERT_EQ(onMesh->node, mesh);
    EXPECT_NEAR(onBox->textureCoord.x, onMesh->textureCoord.x, 1e-3f)
        << local.x << local.y << local.z;
    EXPECT_NEAR(onBox->textureCoord.y, onMesh->textureCoord.y, 1e-3f)
        << local.x << local.y << local.z;
    // The ray meets the face squarely, so the world normal must point straight back along it even
    // though the node is stretched unevenly.
    EXPECT_NEAR(glm::dot(onBox->normal, -dir), 1.0f, 1e-4f);
  }
}

TEST_F(PhysicsTest, AScaledTurnedMeshFloorReadsTheCoordinateUnderTheHit) {
  NodeRef floor = MeshFloor();
  N(floor).SetLocalScale({2.0f, 1.0f, 3.0f});
  N(floor).SetLocalRotation(Euler(0.0f, 90.0f, 0.0f));
  // After the quarter turn, local z (scaled by 3) lies along world x and local x (scaled by 2)
  // along world z, so the floor reaches 15 in x and 10 in z. The aim at x = 14 would miss a floor
  // that was scaled but not turned.
  const Vec3 aims[] = {{1.0f, 0.0f, 2.0f}, {-7.5f, 0.0f, 4.2f}, {14.0f, 0.0f, -9.0f}};
  for (Vec3 aim : aims) {
    auto hit = physics().Raycast(aim + Vec3{0.0f, 4.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit) << aim.x << "," << aim.z;
    // The expected coordinate comes from taking the hit back into the unscaled 10 x 10 plane, so
    // it holds whatever the node's turn and scale.
    Vec3 local = N(floor).InverseTransformPoint(hit->point);
    EXPECT_NEAR(hit->textureCoord.x, (local.x + 5.0f) / 10.0f, 1e-4f) << aim.x << "," << aim.z;
    EXPECT_NEAR(hit->textureCoord.y, (local.z + 5.0f) / 10.0f, 1e-4f) << aim.x << "," << aim.z;
  }
}

TEST_F(PhysicsTest, RaysThatCannotHitReportNothing) {
  BoxFloor();
  // The ball floats on layer 4 above the origin, while the floor is on layer 0. The rays at x = 3
  // pass beside the ball, so only the floor, 5 units down, could stop them.
  NodeRef ball = Ball({0.0f, 3.0f, 0.0f}, 4, [](RigidBody& rb) { rb.useGravity = false; });
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float length;
    uint32_t mask;
  } cases[] = {
      {"zero direction", {0, 5, 0}, {0, 0, 0}, Physics::kUnlimited, Physics::kAllLayers},
      {"pointing away", {0, 5, 0}, {0, 1, 0}, Physics::kUnlimited, Physics::kAllLayers},
      {"too short", {3, 5, 0}, {0, -1, 0}, 4.9f, Physics::kAllLayers},
      {"negative length", {3, 5, 0}, {0, -1, 0}, -1.0f, Physics::kAllLayers},
      {"masked out", {3, 5, 0}, {0, -1, 0}, Physics::kUnlimited, 1u << 4},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(physics().Raycast(c.origin, c.direction, c.length, c.mask)) << c.what;
  }
  // The counterpart to the masked-out case: the same mask does find the ball, whose top is at
  // 3.25, hence 5 - 3.25 = 1.75. A sphere reports a hit without a texture coordinate.
  auto sphere = physics().Raycast({0, 5, 0}, {0, -1, 0}, Physics::kUnlimited, 1u << 4);
  ASSERT_TRUE(sphere);
  EXPECT_EQ(sphere->node, ball);
  EXPECT_NEAR(sphere->distance, 1.75f, 1e-3f);
  EXPECT_FALSE(sphere->hasTextureCoord);
}

TEST_F(PhysicsTest, ForceModesGainTheirVelocity) {
  // The two masses tell the modes apart. With a push of 10 and mass 2, Force gains 10 x 0.02 / 2 =
  // 0.1 and Acceleration 0.2, while Impulse gains 5 and VelocityChange 10 with no step length
  // involved.
  struct Case {
    ForceMode mode;
    float mass;
    float push;
    float gained;  // along x after one step
  } cases[] = {
      {ForceMode::Force, 2.0f, 10.0f, 10.0f * kStep / 2.0f},
      {ForceMode::Acceleration, 2.0f, 10.0f, 10.0f * kStep},
      {ForceMode::Impulse, 2.0f, 10.0f, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 2.0f, 10.0f, 10.0f},
      {ForceMode::Force, 0.5f, 10.0f, 10.0f * kStep / 0.5f},
      {ForceMode::Impulse, 0.5f, 10.0f, 10.0f / 0.5f},
  };
  for (const Case& c : cases) {
    NodeRef ball = Ball({0.0f, 0.0f, 0.0f}, 0, [&](RigidBody& rb) {
      rb.mass = c.mass;
      rb.useGravity = false;
    });
    // The sideways speed is there to show that a push adds to the velocity already present: z must
    // still be 1 after the step.
    Body(ball).SetVelocity({0.0f, 0.0f, 1.0f});
    Body(ball).AddForce({c.push, 0.0f, 0.0f}, c.mode);
    Steps(1);
    EXPECT_NEAR(Body(ball).Velocity().x, c.gained, 1e-4f) << int(c.mode) << " mass " << c.mass;
    EXPECT_NEAR(Body(ball).Velocity().z, 1.0f, 1e-5f);
    Steps(1);  // a force acts for one step only
    EXPECT_NEAR(Body(ball).Velocity().x, c.gained, 1e-4f) << int(c.mode) << " mass " << c.mass;
    scene_.Destroy(ball);
  }
}

TEST_F(PhysicsTest, DragSlowsABodyAndGravityCanBeSwitchedOff) {
  NodeRef floating = Ball({0.0f, 5.0f, 0.0f}, 0, [](RigidBody& rb) { rb.useGravity = false; });
  NodeRef dragged = Ball({5.0f, 5.0f, 0.0f}, 0, [](RigidBody& rb) {
    rb.useGravity = false;
    rb.drag = 1.0f;
  });
  Body(dragged).SetVelocity({0.0f, 0.0f, 10.0f});
  // Fifty steps at drag 1 leave 10 x (1 / 1.02)^50, about 3.715. The tolerance of 0.01 is tight
  // enough to tell this from a smooth exponential decay, which would give about 3.679.
  Steps(50);
  EXPECT_NEAR(N(floating).Position().y, 5.0f, 1e-5f);
  // 1 / (1 + drag dt) a step, fifty steps.
  EXPECT_NEAR(Body(dragged).Velocity().z, 10.0f * std::pow(1.0f / (1.0f + kStep), 50.0f), 1e-2f);
  // The floating ball has been still for a whole second by now, so gravity switched on through the
  // field must set a motionless body moving.
  Body(floating).useGravity = true;
  Steps(50);
  EXPECT_LT(N(floating).Position().y, 2.0f);
}

TEST_F(PhysicsTest, RigidBodyFieldsChangedAtRunTimeTakeEffect) {
  NodeRef box = NodeAt("Box", {0.0f, 5.0f, 0.0f});
  scene_.AddComponent<BoxCollider>(box);
  RigidBody& rb = scene_.AddComponent<RigidBody>(box, [](RigidBody& b) { b.isKinematic = true; });
  Steps(10);
  EXPECT_EQ(N(box).Position().y, 5.0f);
  // Turning the body dynamic must start it falling without rebuilding the component. Ten steps
  // drop it about 0.2 units, so 4.9 is comfortably passed.
  rb.isKinematic = false;
  Steps(10);
  EXPECT_LT(N(box).Position().y, 4.9f);
  rb.useGravity = false;
  rb.mass = 4.0f;
  // The box is falling at about 2 units a second, and switching gravity off does not remove that
  // speed. It is cleared so that the next step shows only the push: 8 x 0.02 / 4 = 0.04 along x,
  // using the new mass.
  rb.SetVelocity(Vec3(0.0f));
  rb.AddForce({8.0f, 0.0f, 0.0f});
  Steps(1);
  EXPECT_NEAR(rb.Velocity().x, 8.0f * kStep / 4.0f, 1e-5f);
  EXPECT_NEAR(rb.Velocity().y, 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, ABodyUnderAnInactiveNodeStaysPutAndComesBackWhereItsNodeIs) {
  NodeRef parent = NodeAt("Parent", {0.0f, 0.0f, 0.0f});
  NodeRef ball = Ball({0.0f, 10.0f, 0.0f});
  N(ball).SetParent(parent);
  // This speed is set so that it can be lost: it must read as zero once the node is inactive, and
  // must not return on reactivation.
  Body(ball).SetVelocity({3.0f, 0.0f, 0.0f});
  N(parent).SetActive(false);
  // BodyCount drops as soon as an ancestor is switched off, before any step, so it counts the
  // bodies in the world and not the components that exist.
  EXPECT_EQ(physics().BodyCount(), 0u);
  Steps(20);
  EXPECT_EQ(N(ball).Position(), (Vec3{0.0f, 10.0f, 0.0f}));
  EXPECT_EQ(Body(ball).Velocity(), Vec3(0.0f));

  // Moved while the ball has no body in the world. The ball's place follows its parent to x = 5,
  // and the body created on reactivation must start there.
  N(parent).SetPosition({5.0f, 0.0f, 0.0f});
  N(parent).SetActive(true);
  EXPECT_EQ(physics().BodyCount(), 1u);
  EXPECT_EQ(Body(ball).Velocity(), Vec3(0.0f));
  Steps(1);
  // From rest at its node: gravity only, no sideways velocity left over.
  EXPECT_NEAR(N(ball).Position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(Body(ball).Velocity().y, -9.81f * kStep, 1e-4f);
}

TEST_F(PhysicsTest, AKinematicBodyFollowsItsNodeAndPushesABallAside) {
  BoxFloor();
  NodeRef pusher = NodeAt("Pusher", {0.0f, 0.5f, 0.0f});
  scene_.AddComponent<BoxCollider>(pusher);
  scene_.AddComponent<RigidBody>(pusher, [](RigidBody& rb) { rb.isKinematic = true; });
  NodeRef ball = Ball({1.0f, 0.25f, 0.0f});
  // Forty moves of 0.05 carry the pusher from x = 0 to 2 and its front face to 2.5. A step after
  // each move lets the body follow in small stretches and push the ball, instead of jumping past
  // it.
  for (int i = 0; i < 40; ++i) {
    N(pusher).SetPosition(N(pusher).Position() + Vec3{0.05f, 0.0f, 0.0f});
    Steps(1);
  }
  EXPECT_NEAR(N(pusher).Position().y, 0.5f, 1e-6f);  // no gravity on a kinematic body
  // The floor is on the same layer as the pusher, so the mask lets both through. The pusher is the
  // first hit at x = 2 only if its body moved there with the node.
  auto hit = physics().Raycast({2.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, Physics::kUnlimited,
                               1u << N(pusher).Layer());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->node, pusher);
  EXPECT_GT(N(ball).Position().x, 2.4f);
}

TEST_F(PhysicsTest, ASleepingBallFallsWhenItsFloorMovesAwayOrGoes) {
  for (bool removed : {false, true}) {
    NodeRef floor = BoxFloor();
    NodeRef ball = Ball({0.0f, 0.26f, 0.0f});
    // Four seconds, longer than the two that Bullet wants a body at rest before it sleeps. The
    // assertion below guards the premise: an awake ball would fall anyway and prove nothing.
    Steps(200);
    ASSERT_TRUE(Body(ball).IsSleeping());
    if (removed) {
      // A sleeping body is not simulated, so taking its support away has to wake it or it would
      // hang in the air. The other branch does the same by moving the floor's top down to -2.5.
      N(floor).SetActive(false);
    } else {
      N(floor).SetPosition({0.0f, -3.0f, 0.0f});
    }
    Steps(30);
    EXPECT_LT(N(ball).Position().y, -0.5f) << (removed ? "floor gone" : "floor moved");
    scene_.Destroy(floor);
    scene_.Destroy(ball);
  }
}

TEST_F(PhysicsTest, AStaticColliderFollowsItsNodeWhenMovedOrRescaled) {
  NodeRef wall = NodeAt("Wall", {0.0f, 0.0f, 0.0f});
  scene_.AddComponent<BoxCollider>(wall);
  N(wall).SetPosition({0.0f, 0.0f, 10.0f});
  auto moved = physics().Raycast({0.0f, 0.0f, -5.0f}, kVec3Forward);
  ASSERT_TRUE(moved);
  // The near face of the unit box is at 10 - 0.5 = 9.5, which is 14.5 from the start at z = -5.
  // Stretched by 4, the box reaches 2 units either side, so the face comes to 8 and the distance
  // to 13.
  EXPECT_NEAR(moved->distance, 14.5f, 1e-3f);
  N(wall).SetLocalScale({1.0f, 1.0f, 4.0f});
  auto scaled = physics().Raycast({0.0f, 0.0f, -5.0f}, kVec3Forward);
  ASSERT_TRUE(scaled);
  EXPECT_NEAR(scaled->distance, 13.0f, 1e-3f);
}

TEST_F(PhysicsTest, ContinuousCollisionStopsASmallFastBallAtAThinWall) {
  for (bool continuous : {false, true}) {
    NodeRef wall = NodeAt("Wall", {0.0f, 0.0f, 10.0f});
    scene_.AddComponent<BoxCollider>(wall, [](BoxCollider& c) { c.size = {4.0f, 4.0f, 0.1f}; });
    scene_.AddComponent<ContactLog>(wall);
    NodeRef ball = NodeAt("Ball", {0.0f, 0.0f, 0.0f});
    scene_.AddComponent<SphereCollider>(ball, [](SphereCollider& c) { c.radius = 0.05f; });
    scene_.AddComponent<RigidBody>(ball, [&](RigidBody& rb) {
      rb.useGravity = false;
      rb.continuousCollision = continuous;
    });
    // 2.6 m a step against a wall 0.1 thick.
    N(ball).GetComponent<RigidBody>()->SetVelocity({0.0f, 0.0f, 130.0f});
    // Without the sweep the ball stands at z = 7.8 after three steps and at 10.4 after four, never
    // overlapping the wall between 9.95 and 10.05.
    Steps(10);
    if (continuous) {
      // Exactly one entry is required, so the swept hit must be reported as a contact, and only
      // once.
      EXPECT_EQ(Contacts(wall).touched, std::vector<NodeRef>{ball});
      EXPECT_LT(N(ball).Position().z, 10.0f);
    } else {
      EXPECT_GT(N(ball).Position().z, 10.0f);  // tunnelled, as expected without it
    }
    scene_.Destroy(wall);
    scene_.Destroy(ball);
  }
}

TEST_F(PhysicsTest, BodiesOfAScaledNodeAreScaled) {
  NodeRef ball = Ball({0.0f, 0.0f, 0.0f}, 0, [](RigidBody& rb) { rb.useGravity = false; });
  // Scaled after the body was made and with no step before the ray, so the shape has to be resized
  // at once.
  N(ball).SetLocalScale(Vec3(4.0f));
  auto hit = physics().Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);  // radius 0.25 x 4
  EXPECT_EQ(N(ball).LocalScale(), Vec3(4.0f));
}

TEST_F(PhysicsTest, ColliderCentresAreInTheNodesScaledSpace) {
  NodeRef post = NodeAt("Post", {4.0f, 0.0f, 0.0f});
  N(post).SetLocalScale(Vec3(2.0f));
  scene_.AddComponent<BoxCollider>(post, [](BoxCollider& c) { c.center = {0.0f, 1.0f, 0.0f}; });
  auto top = physics().Raycast({4.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->point.y, 3.0f, 1e-3f);  // centre at 2, half height 1

  // A ball whose sphere sits above its node: it rests with the node below the floor's top.
  BoxFloor();
  NodeRef ball = NodeAt("Ball", {0.0f, 1.0f, 0.0f});
  scene_.AddComponent<SphereCollider>(ball, [](SphereCollider& c) {
    c.center = {0.0f, 0.5f, 0.0f};
    c.radius = 0.25f;
  });
  scene_.AddComponent<RigidBody>(ball);
  Steps(80);
  // The sphere's centre comes to rest one radius above the floor, at 0.25, and the node sits 0.5
  // below that centre. The post spans x = 3 to 5, clear of the ball.
  EXPECT_NEAR(N(ball).Position().y, -0.25f, 0.02f);
}

// The same scene built twice and run the same way ends in exactly the same place.
TEST(PhysicsDeterminism, TwoRunsOfOneSceneAgreeExactly) {
  // Each call has a scene of its own, so nothing can carry over from one run to the next.
  auto run = [] {
    SceneOptions options;
    options.logToStderr = false;
    Scene scene(options);
    NodeRef floor = scene.CreateNode("Floor");
    scene.AddComponent<MeshCollider>(floor, [](MeshCollider& c) { c.mesh = BuiltinMesh("plane"); });
    std::vector<NodeRef> balls;
    for (int i = 0; i < 30; ++i) {
      NodeRef ball = scene.CreateNode("Ball");
      // Each ball starts 0.4 higher than the one before, a full diameter, plus a sideways shift,
      // so none overlap at the start. The 15 columns are closer together than a diameter, which
      // makes the balls knock into each other and gives any difference in contact order a chance
      // to show.
      scene.Get(ball)->SetPosition(
          {float(i % 5) * 0.3f, 1.0f + float(i) * 0.4f, float(i % 3) * 0.2f});
      scene.AddComponent<SphereCollider>(ball, [](SphereCollider& c) { c.radius = 0.2f; });
      scene.AddComponent<RigidBody>(ball);
      balls.push_back(ball);
    }
    for (int i = 0; i < 150; ++i) scene.Tick(Time::kFixedDeltaTime);
    std::vector<Vec3> where;
    for (NodeRef ball : balls) where.push_back(scene.Get(ball)->Position());
    return where;
  };
  std::vector<Vec3> first = run();
  // Compared with exact float equality on purpose: the smallest drift between the runs fails the
  // test.
  EXPECT_EQ(first, run());
  // They did pile up rather than stay where they started.
  EXPECT_LT(first.back().y, 5.0f);
}

TEST_F(PhysicsTest, AMeshWithBadIndicesIsLeftOutWithAnError) {
  // The capture has to exist before the collider is added, since the error is expected during that
  // call.
  LogCapture capture(scene_.log());
  Mesh broken = MakePlaneMesh(1);
  // Three indices are added so that the list still divides into triangles, and only the index 99,
  // beyond the small plane's vertices, is wrong. The whole mesh is refused, valid triangles
  // included, as the body count of zero shows.
  broken.indices.push_back(99);
  broken.indices.push_back(0);
  broken.indices.push_back(1);
  NodeRef floor = NodeAt("Floor", {0.0f, 0.0f, 0.0f});
  scene_.AddComponent<MeshCollider>(
      floor, [&](MeshCollider& c) { c.mesh = std::make_shared<const Mesh>(broken); });
  EXPECT_EQ(physics().BodyCount(), 0u);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].text.find("\"Floor\""), std::string::npos);
}

// Only dynamic bodies still being simulated count as awake: not the floor, not a kinematic
// body, and not a ball once it has lain still long enough for Bullet to put it to sleep.
TEST_F(PhysicsTest, AwakeBodiesAreTheDynamicOnesStillMoving) {
  BoxFloor();
  NodeRef pusher = NodeAt("Pusher", {3.0f, 0.5f, 0.0f});
  scene_.AddComponent<BoxCollider>(pusher);
  scene_.AddComponent<RigidBody>(pusher, [](RigidBody& rb) { rb.isKinematic = true; });
  Ball({0.0f, 1.0f, 0.0f});
  // One step leaves the ball in mid-air, so it is the only body counted. The pusher stands at x =
  // 3, out of its way.
  Steps(1);
  EXPECT_EQ(physics().AwakeBodyCount(), 1u);
  Steps(250);  // five seconds: it fell, settled, and Bullet's two seconds at rest have passed
  EXPECT_EQ(physics().AwakeBodyCount(), 0u);
}

}  // namespace
}  // namespace ink
