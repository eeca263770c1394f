// A ball pool and a splash pool over the shipped prefabs, wired the way the level manager
// wires them at start-up, with every hit report recorded.
#pragma once

#include <vector>

#include "game/cannon/bullet.h"
#include "game/cannon/bullet_pool.h"
#include "game/cannon/particle_pool.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/node.h"
#include "tests/game/game_fixture.h"

namespace ink::test {

// The position is copied while the hit is being reported, so it still shows where the ball was
// after the ball has moved on.
struct GroundHit {
  NodeRef node;
  Vec3 dir;
  Vec3 ballPosition;
};

class CannonFixture : public GameFixture {
 protected:
  // Must equal the two poolCount values in the scene text below, which is a raw string and cannot
  // use this constant.
  static constexpr int kPoolCount = 4;

  CannonFixture() {
    root = SpawnText("pools", R"({"name": "Pools", "children": [
      {"name": "BallHolder", "id": "ballHolder", "active": false},
      {"name": "SplashHolder", "id": "splashHolder", "active": false},
      {"name": "BallPool", "components": [{"type": "BulletPool", "poolCount": 4,
        "autoDestructablePrefab": "asset:prefabs/paint_ball", "parent": "#ballHolder"}]},
      {"name": "SplashPool", "components": [{"type": "ParticlePool", "poolCount": 4,
        "autoDestructablePrefab": "asset:prefabs/paint_splash", "parent": "#splashHolder"}]}]})");
    balls = Get<BulletPool>(root, "BallPool");
    splashes = Get<ParticlePool>(root, "SplashPool");
    balls->Init([this](NodeRef wall) { wallHits.push_back(wall); },
                [this](Bullet& ball, Vec3 dir, NodeRef node) {
                  groundHits.push_back({node, dir, ball.node().Position()});
                });
    // The lambda asks the splash pool at each call rather than now, so this line can come before
    // that pool's own Init.
    balls->InitGetSplash([this] { return splashes->GetFromPool(); });
    splashes->Init({}, {});
  }

  // Null when the pool hands out nothing, since dynamic_cast passes null through.
  Bullet* Lend() { return dynamic_cast<Bullet*>(balls->GetFromPool()); }

  // A static box, the size of a cover wall, across the ball's path at z.
  NodeRef MakeWall(float z, const char* tag = "Wall") {
    NodeRef wall = scene.CreateNode("Wall");
    scene.Get(wall)->SetTag(tag);
    scene.Get(wall)->SetPosition({0.0f, 1.0f, z});
    // No RigidBody is added, which keeps the wall static. Centred on the node, the box spans y
    // from -1 to 3 and reaches 0.25 either side of z.
    scene.AddComponent<BoxCollider>(wall, [](BoxCollider& b) { b.size = {6.0f, 4.0f, 0.5f}; });
    return wall;
  }

  // All three must agree: a ball back under the holder but still listed as active is not free.
  bool IsFree(const AutoDestructable& object, const BulletPool& pool) const {
    return object.node().Parent() == pool.parent && !object.IsLive() &&
           !pool.activeBulletsDic.Contains(object.NodeHandle());
  }

  NodeRef root;
  BulletPool* balls = nullptr;
  ParticlePool* splashes = nullptr;
  // Both lists only grow, in the order of the reports, so a test running several cases must clear
  // them itself.
  std::vector<NodeRef> wallHits;
  std::vector<GroundHit> groundHits;
};

}  // namespace ink::test
