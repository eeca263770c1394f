// The pools' bookkeeping on a real scene: what Awake builds from the template, first in first
// out lending, Reset, a queue that runs dry, content faults in the template, and the scene
// dump of a pool's state.
#include "game/cannon/bullet_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/content/scene_dump.h"
#include "tests/game/cannon/cannon_fixture.h"

namespace ink::test {
namespace {

// Drives the fixture's ball and splash pools through lending, returning, Reset and running dry,
// and reads their two containers after each step. A free object sits in the queue `pool`; lending
// moves it to the table activeBulletsDic, and a return puts it at the back of the queue. The tests
// compare whole queues in order, so a lost, doubled or misplaced object shows up. The last two
// tests spawn pools from faulty content and look for the pool's fields in a scene dump.
class BulletPoolTest : public CannonFixture {
 protected:
  // Resolves the queue's references to pointers, front (next to be lent) first. The result is a
  // snapshot: later lending or returning does not change it.
  std::vector<AutoDestructable*> Queue(const BulletPool& pool) {
    std::vector<AutoDestructable*> out;
    for (Ref<AutoDestructable> ref : pool.pool) out.push_back(scene.Get(ref));
    return out;
  }
};

TEST_F(BulletPoolTest, AwakeBuildsPoolCountFreeCopiesOfTheTemplate) {
  for (BulletPool* pool : {static_cast<BulletPool*>(balls), static_cast<BulletPool*>(splashes)}) {
    ASSERT_EQ(pool->pool.size(), size_t(kPoolCount));
    EXPECT_TRUE(pool->activeBulletsDic.Empty());
    for (AutoDestructable* object : Queue(*pool)) {
      ASSERT_NE(object, nullptr);
      EXPECT_TRUE(IsFree(*object, *pool));
    }
  }
  // The queue is typed by the base class, so the casts confirm that each pool copied its own kind
  // of object.
  EXPECT_NE(dynamic_cast<Bullet*>(Queue(*balls)[0]), nullptr);
  EXPECT_NE(dynamic_cast<PaintParticle*>(Queue(*splashes)[0]), nullptr);
}

TEST_F(BulletPoolTest, LendsInTheOrderObjectsWereReturned) {
  std::vector<AutoDestructable*> first = Queue(*balls);
  AutoDestructable* a = balls->GetFromPool();
  AutoDestructable* b = balls->GetFromPool();
  AutoDestructable* c = balls->GetFromPool();
  EXPECT_EQ(a, first[0]);
  EXPECT_EQ(b, first[1]);
  EXPECT_EQ(c, first[2]);
  EXPECT_TRUE(a->IsLive() && scene.Get(a->node().Parent()) == nullptr);
  EXPECT_EQ(balls->activeBulletsDic.Count(), 3u);
  // Returned in a different order than lent, so the queue must read first[3], c, a, b; sorting by
  // lending order or by creation order would give another result.
  c->SetToPull();
  a->SetToPull();
  b->SetToPull();
  std::vector<AutoDestructable*> expected{first[3], c, a, b};
  EXPECT_EQ(Queue(*balls), expected);
  for (AutoDestructable* want : expected) EXPECT_EQ(balls->GetFromPool(), want);
}

TEST_F(BulletPoolTest, ResetTakesBackEveryLentObjectLastLentFirst) {
  Bullet* a = Lend();
  Bullet* b = Lend();
  Bullet* c = Lend();
  AutoDestructable* stillFree = Queue(*balls)[0];
  float x = -3.0f;
  for (Bullet* ball : {a, b, c}) {
    // x runs 0, 3, 6 for a, b and c.
    ball->node().SetPosition({x += 3.0f, 50.0f, 0.0f});  // apart, so they never touch
    ball->FireBullet({0.0f, 0.0f, 40.0f});
  }
  Run(0.2f);
  balls->Reset();
  EXPECT_TRUE(balls->activeBulletsDic.Empty());
  std::vector<AutoDestructable*> expected{stillFree, c, b, a};
  EXPECT_EQ(Queue(*balls), expected);
  for (Bullet* ball : {a, b, c}) EXPECT_TRUE(IsFree(*ball, *balls));
  // Three seconds outlast a ball's 2.5 s lifetime, so a countdown surviving Reset would have fired
  // by now and changed the queue's size.
  Run(3.0f);  // nothing left out to come home twice
  EXPECT_EQ(balls->pool.size(), size_t(kPoolCount));
}

TEST_F(BulletPoolTest, DryQueueRecallsTheObjectOutLongestAndWarnsOnce) {
  LogCapture capture(scene.log());
  std::vector<AutoDestructable*> lent;
  // Empties the queue, so both calls after the loop have to recall: lent[0] first, then lent[1],
  // now the oldest still out. Two recalls, yet one warning, and the table stays at kPoolCount
  // because a recall replaces an outing and adds none.
  for (int i = 0; i < kPoolCount; ++i) lent.push_back(balls->GetFromPool());
  EXPECT_TRUE(balls->pool.empty());
  EXPECT_EQ(balls->GetFromPool(), lent[0]);
  EXPECT_EQ(balls->GetFromPool(), lent[1]);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "too small"), 1);
  EXPECT_EQ(balls->activeBulletsDic.Count(), size_t(kPoolCount));
  std::set<uint32_t> keys;
  for (const auto& entry : balls->activeBulletsDic) keys.insert(entry.key.index);
  EXPECT_EQ(keys.size(), size_t(kPoolCount));  // nothing lent twice
  // The recalled ball starts a fresh outing.
  EXPECT_TRUE(lent[0]->IsLive());
  EXPECT_FLOAT_EQ(lent[0]->curLifeTime, lent[0]->lifeTime);
}

TEST_F(BulletPoolTest, ReturningAFreeObjectAgainDoesNotQueueItTwice) {
  AutoDestructable* a = balls->GetFromPool();
  a->SetToPull();
  a->SetToPull();
  // The third return goes straight to the pool, past the object's own SetToPull, so the pool
  // itself has to ignore an object that is already free.
  balls->SetToPool(*a);
  EXPECT_EQ(balls->pool.size(), size_t(kPoolCount));
}

TEST_F(BulletPoolTest, TemplateWithoutThePoolsObjectTypeIsAContentFault) {
  struct Case {
    const char* pool;
    const char* prefab;
    const char* missing;
  };
  const Case cases[] = {
      {"BulletPool", "prefabs/paint_splash", "no Bullet"},
      {"ParticlePool", "prefabs/paint_ball", "no PaintParticle"},
      {"BulletPool", "effects/paint_splash", "no Bullet"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    // Capturing starts before the spawn because the errors are logged while the pool is being
    // built; a new capture per case keeps the counts apart.
    LogCapture capture(scene.log());
    NodeRef node =
        SpawnText("bad_pool" + std::to_string(n++), std::string(R"({"name": "Bad", "children": [
      {"name": "Holder", "id": "holder", "active": false}],
      "components": [{"type": ")") + c.pool + R"(", "poolCount": 3, "parent": "#holder",
        "autoDestructablePrefab": "asset:)" + c.prefab + R"("}]})");
    auto* pool = Get<BulletPool>(node);
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->pool.empty());
    EXPECT_EQ(pool->GetFromPool(), nullptr);
    // poolCount is 3 and each failed copy reports its fault, naming both the template and the
    // missing type, hence three matches for either text.
    EXPECT_EQ(capture.Count(LogLevel::Error, std::string("\"") + c.prefab + "\""), 3);
    EXPECT_EQ(capture.Count(LogLevel::Error, c.missing), 3);
    scene.Tick(kFrame);
    EXPECT_TRUE(scene.Get(pool->parent)->Children().empty());
  }
}

TEST_F(BulletPoolTest, SceneDumpShowsTheQueueAndTheLentTable) {
  // One ball is out during the dump, so the lent table has an entry to show. Only field names are
  // looked for, not their values.
  Bullet* ball = Lend();
  std::string dump = DumpScene(scene);
  for (const char* field : {"\"activeBulletsDic\"", "\"pool\"", "\"poolCount\"", "\"curLifeTime\"",
                            "\"fireDir\"", "\"colorInfo\"", "\"ps\""}) {
    EXPECT_NE(dump.find(field), std::string::npos) << field;
  }
  EXPECT_NE(ball, nullptr);
}

}  // namespace
}  // namespace ink::test
