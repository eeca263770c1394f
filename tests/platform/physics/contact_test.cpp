// First contacts on real Bullet, stepped one fixed step at a time: one report to each side
// of a pair, again only after separating, safe when a handler destroys or puts away a node,
// and the record each side gets: the other's collider, the point and normal on its surface
// and the texture coordinate there.
#include "platform/scene/collision.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace ink {
namespace {

class ContactTest : public PhysicsFixture {
 protected:
  Ref<Collider> ColliderOf(NodeRef node) { return Scene::RefTo(N(node).GetComponent<Collider>()); }
  // The one record each side of a single contact got: each names the other, the normals
  // oppose, and the two points, one on each surface, lie along the normal, as far apart as
  // the surfaces overlap (or a few millimetres short of touching).
  void ExpectOneContactSeenAlike(NodeRef a, NodeRef b, const std::string& what) {
    ASSERT_EQ(Contacts(a).collisions.size(), 1u) << what;
    ASSERT_EQ(Contacts(b).collisions.size(), 1u) << what;
    const Collision& toA = Contacts(a).collisions[0];
    const Collision& toB = Contacts(b).collisions[0];
    EXPECT_EQ(toA.other, b) << what;
    EXPECT_EQ(toB.other, a) << what;
    EXPECT_NEAR(glm::length(toA.normal), 1.0f, 1e-4f) << what;
    EXPECT_NEAR(glm::dot(toA.normal, toB.normal), -1.0f, 1e-4f) << what;
    Vec3 apart = toB.point - toA.point;  // from b's surface to a's
    float along = glm::dot(apart, toA.normal);
    EXPECT_LT(along, 0.006f) << what;
    EXPECT_LT(glm::length(apart - along * toA.normal), 1e-4f) << what;
  }
};

void ExpectNear(Vec3 got, Vec3 want, float tolerance, const std::string& what) {
  EXPECT_LT(glm::length(got - want), tolerance)
      << what << ": got (" << got.x << ", " << got.y << ", " << got.z << ")";
}

// Each side hears of the other's collider, the point on its surface and the normal out of
// it; the floor's face reads its texture coordinate there, the ball's sphere none.
TEST_F(ContactTest, ABallDroppedOnAFloorReportsOneFirstContactToBothSides) {
  struct Case {
    FloorKind kind;
    float speed;  // downwards at the start; a fast ball goes 1.2 m a step, with a sweep
  } cases[] = {{FloorKind::Mesh, 0.0f},
               {FloorKind::Box, 0.0f},
               {FloorKind::Mesh, 60.0f},
               {FloorKind::Box, 60.0f}};
  for (const Case& c : cases) {
    std::string what = std::string(Name(c.kind)) + (c.speed > 0.0f ? ", fast" : "");
    NodeRef floor = Floor(c.kind);
    NodeRef ball = Ball({1.0f, 1.9f, 2.0f}, 0,
                        [&](RigidBody& rb) { rb.continuousCollision = c.speed > 0.0f; });
    Body(ball).SetVelocity({0.0f, -c.speed, 0.0f});
    Steps(100);
    EXPECT_EQ(Contacts(ball).touched, std::vector<NodeRef>{floor}) << what;
    EXPECT_EQ(Contacts(floor).touched, std::vector<NodeRef>{ball}) << what;
    ASSERT_NO_FATAL_FAILURE(ExpectOneContactSeenAlike(ball, floor, what));
    const Collision& onFloor = Contacts(ball).collisions[0];
    EXPECT_EQ(onFloor.collider, ColliderOf(floor)) << what;
    ExpectNear(onFloor.point, {1.0f, 0.0f, 2.0f}, 0.02f, what + ", point on the floor");
    ExpectNear(onFloor.normal, kVec3Up, 1e-3f, what + ", floor's normal");
    ASSERT_TRUE(onFloor.hasTextureCoord) << what;
    // The plane's (0,0) is its -x/-z corner, 10 units wide; the box's top face agrees.
    EXPECT_NEAR(onFloor.textureCoord.x, 0.6f, 2e-3f) << what;
    EXPECT_NEAR(onFloor.textureCoord.y, 0.7f, 2e-3f) << what;
    const Collision& onBall = Contacts(floor).collisions[0];
    EXPECT_EQ(onBall.collider, ColliderOf(ball)) << what;
    EXPECT_NEAR(onBall.point.x, 1.0f, 1e-3f) << what;
    EXPECT_NEAR(onBall.point.z, 2.0f, 1e-3f) << what;
    EXPECT_FALSE(onBall.hasTextureCoord) << what;
    // Resting on the floor: the sphere's radius above it, where it fell.
    EXPECT_NEAR(N(ball).Position().y, 0.25f, 0.02f) << what;
    EXPECT_NEAR(N(ball).Position().x, 1.0f, 1e-3f) << what;
    scene_.Destroy(floor);
    scene_.Destroy(ball);
  }
}

TEST_F(ContactTest, ContactsWithSpheresAndCapsulesReadNoTextureCoordinate) {
  struct Case {
    const char* what;
    std::function<void(NodeRef)> shape;
    Vec3 top;  // of the round shape, where the ball lands from straight above
  } cases[] = {
      {"sphere",
       [&](NodeRef n) {
         scene_.AddComponent<SphereCollider>(n, [](SphereCollider& c) { c.radius = 0.5f; });
       },
       {0.0f, 0.5f, 0.0f}},
      // Lying along x; the ball lands on its straight part, off the middle.
      {"capsule",
       [&](NodeRef n) {
         scene_.AddComponent<CapsuleCollider>(n, [](CapsuleCollider& c) {
           c.direction = 0;
           c.height = 3.0f;
         });
       },
       {0.7f, 0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    NodeRef round = NodeAt("Round", {0.0f, 0.0f, 0.0f});
    c.shape(round);
    scene_.AddComponent<ContactLog>(round);
    NodeRef ball = Ball(c.top + Vec3{0.0f, 1.0f, 0.0f});
    Steps(30);
    ASSERT_NO_FATAL_FAILURE(ExpectOneContactSeenAlike(ball, round, c.what));
    const Collision& onRound = Contacts(ball).collisions[0];
    EXPECT_EQ(onRound.collider, ColliderOf(round)) << c.what;
    ExpectNear(onRound.point, c.top, 0.02f, c.what);
    ExpectNear(onRound.normal, kVec3Up, 1e-3f, c.what);
    EXPECT_FALSE(onRound.hasTextureCoord) << c.what;
    EXPECT_FALSE(Contacts(round).collisions[0].hasTextureCoord) << c.what;
    scene_.Destroy(round);
    scene_.Destroy(ball);
  }
}

// A body of two colliders lands on the second of them: the floor's record names that one, not
// the body's first, and reads its surface (a box face has a texture coordinate, a sphere none).
TEST_F(ContactTest, AContactNamesTheColliderOfABodyThatTouched) {
  for (bool boxBelow : {false, true}) {
    const std::string what = boxBelow ? "box below" : "sphere below";
    NodeRef floor = BoxFloor();
    NodeRef body = NodeAt("Body", {0.0f, 1.0f, 0.0f});
    // The first collider sits on top, the second below it.
    for (float y : {1.0f, 0.0f}) {
      if ((y == 0.0f) == boxBelow) {
        scene_.AddComponent<BoxCollider>(body, [&](BoxCollider& c) {
          c.center = {0.0f, y, 0.0f};
          c.size = Vec3(0.5f);
        });
      } else {
        scene_.AddComponent<SphereCollider>(body, [&](SphereCollider& c) {
          c.center = {0.0f, y, 0.0f};
          c.radius = 0.25f;
        });
      }
    }
    scene_.AddComponent<RigidBody>(body);
    scene_.AddComponent<ContactLog>(body);
    Steps(40);
    ASSERT_NO_FATAL_FAILURE(ExpectOneContactSeenAlike(body, floor, what));
    const Collision& onBody = Contacts(floor).collisions[0];
    Collider* lower = boxBelow ? static_cast<Collider*>(N(body).GetComponent<BoxCollider>())
                               : N(body).GetComponent<SphereCollider>();
    EXPECT_EQ(onBody.collider, Scene::RefTo(lower)) << what;
    EXPECT_EQ(onBody.hasTextureCoord, boxBelow) << what;
    EXPECT_LT(onBody.point.y, 0.0f) << what;  // in the floor, as deep as it fell in
    ExpectNear(onBody.normal, -kVec3Up, 1e-3f, what);
    scene_.Destroy(floor);
    scene_.Destroy(body);
  }
}

// A box tilted a hair and falling fast enough sinks both bottom edges into the floor in the
// step it lands (Bullet lists the two edges either way round); the point reported is on the
// lower edge, where it reaches deepest.
TEST_F(ContactTest, AContactReportsItsDeepestPoint) {
  for (float tilt : {-0.3f, 0.3f}) {
    NodeRef floor = BoxFloor();
    NodeRef box = NodeAt("Box", {0.0f, 3.0f, 0.0f});
    N(box).SetLocalRotation(Euler(0.0f, 0.0f, tilt));
    scene_.AddComponent<BoxCollider>(box);
    scene_.AddComponent<RigidBody>(box);
    scene_.AddComponent<ContactLog>(box);
    Steps(40);
    ASSERT_EQ(Contacts(box).collisions.size(), 1u) << tilt;
    ASSERT_EQ(Contacts(floor).collisions.size(), 1u) << tilt;
    // Turned about z, the lower edge is at -x for a positive turn.
    float lower = -tilt / std::fabs(tilt);
    EXPECT_NEAR(Contacts(box).collisions[0].point.x, lower * 0.5f, 0.03f) << tilt;
    EXPECT_NEAR(Contacts(floor).collisions[0].point.x, lower * 0.5f, 0.03f) << tilt;
    scene_.Destroy(floor);
    scene_.Destroy(box);
  }
}

TEST_F(ContactTest, TouchingAgainAfterSeparatingReportsAgain) {
  NodeRef floor = BoxFloor();
  NodeRef ball = Ball({0.0f, 0.3f, 0.0f});
  Steps(30);
  ASSERT_EQ(Contacts(ball).touched.size(), 1u);
  Steps(30);  // resting contact is no new contact
  ASSERT_EQ(Contacts(ball).touched.size(), 1u);
  Body(ball).SetVelocity({0.0f, 4.0f, 0.0f});
  Steps(100);
  EXPECT_EQ(Contacts(ball).touched, (std::vector<NodeRef>{floor, floor}));
  EXPECT_EQ(Contacts(floor).touched, (std::vector<NodeRef>{ball, ball}));
}

TEST_F(ContactTest, AHandlerThatDestroysTheOtherNodeIsSafe) {
  NodeRef floor = BoxFloor();
  NodeRef first = Ball({-1.0f, 0.5f, 0.0f});
  NodeRef second = Ball({1.0f, 0.5f, 0.0f});
  // Both land in the same step; the floor destroys each ball it meets.
  Contacts(floor).onContact = [&](NodeRef other) { scene_.Destroy(other); };
  Steps(60);
  EXPECT_EQ(Contacts(floor).touched.size(), 2u);
  EXPECT_FALSE(scene_.IsAlive(first));
  EXPECT_FALSE(scene_.IsAlive(second));
  EXPECT_EQ(physics().BodyCount(), 1u);
}

TEST_F(ContactTest, ABallPutAwayByAHandlerMissesItsReportAndReportsAgainWhenBack) {
  NodeRef floor = BoxFloor();
  NodeRef holder = NodeAt("Pool", {0.0f, 0.0f, 0.0f});
  N(holder).SetActive(false);
  NodeRef ball = Ball({0.0f, 0.5f, 0.0f});
  // The floor's report comes first and puts the ball away, as a pool would.
  Contacts(floor).onContact = [&](NodeRef other) { N(other).SetParent(holder); };
  Steps(40);
  EXPECT_EQ(Contacts(floor).touched.size(), 1u);
  EXPECT_TRUE(Contacts(ball).touched.empty());
  EXPECT_FALSE(N(ball).ActiveInHierarchy());

  N(ball).SetParent({});
  N(ball).SetPosition({2.0f, 0.5f, 0.0f});
  Steps(40);
  EXPECT_EQ(Contacts(floor).touched.size(), 2u);
}

}  // namespace
}  // namespace ink
