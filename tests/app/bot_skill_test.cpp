// The bot at a person's skill, in process on one shipped level: where its balls land against
// what it aimed them at, and that a run repeats for its seed; and --level, which plays one
// level alone.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "app/session.h"
#include "game/cannon/bullet.h"
#include "game/flow/level_manager.h"
#include "platform/scene/scene.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

struct Landing {
  Vec3 aimedAt;
  Vec3 landed;
};

// What one Play call yields. If the session does not start, it comes back with no landings, an
// empty trace and `finished` false.
struct SkillRun {
  std::vector<Landing> landings;
  std::string trace;
  bool finished = false;
};

// Play reads a landing off a ball that is still listed but no longer active, so the search has to
// reach inactive nodes as well.
std::vector<Bullet*> Balls(Scene& scene) {
  std::vector<Bullet*> balls;
  for (NodeRef root : scene.Roots()) {
    if (const Node* n = scene.Get(root)) n->GetComponentsInChildren(balls, true);
  }
  return balls;
}

// One attempt at `level`; each ball is paired with the point the bot aimed at as it left and
// where it was last seen in flight.
SkillRun Play(const std::string& skill, uint64_t seed, const std::string& level) {
  test::TempDir dir;
  Options options;
  options.headless = true;
  options.autoplay = true;
  options.botSkill = skill;
  options.level = level;
  options.seed = seed;
  options.dataDir = dir.Path();
  options.traceFile = dir / "trace.jsonl";
  SkillRun run;
  {
    // The session lives in this inner block so that it is destroyed before the trace file is read
    // back below.
    std::unique_ptr<Session> session = Session::Start(options);
    if (!session) return run;
    Scene& scene = session->scene();
    struct Flight {
      std::optional<Vec3> aimedAt;
      Vec3 last{0.0f};
    };
    // Holds a ball only while it is active. Erasing it on landing lets the same Bullet object, if
    // fired again, start a new flight with a new aim.
    std::map<const Bullet*, Flight> flying;
    // At most 3600 frames, so a bot that never finishes ends the loop with `finished` false
    // instead of hanging the test.
    for (int frame = 0; frame < 60 * 60 && !session->bot()->Finished(); ++frame) {
      scene.Tick(options.frameTime);
      for (const Bullet* ball : Balls(scene)) {
        auto it = flying.find(ball);
        if (ball->node().ActiveInHierarchy()) {
          // The aim is taken once, on the first frame the ball is seen active; later changes of
          // the bot's aim don't touch balls already in flight.
          if (it == flying.end())
            it = flying.emplace(ball, Flight{session->bot()->AimingAt()}).first;
          it->second.last = ball->node().Position();
        } else if (it != flying.end()) {
          // `last` is from the latest frame the ball was active, not from its node now. A flight
          // that began with no aim is dropped, and balls still flying when the loop ends are not
          // counted.
          if (it->second.aimedAt) run.landings.push_back({*it->second.aimedAt, it->second.last});
          flying.erase(it);
        }
      }
    }
    run.finished = session->bot()->Finished();
  }
  run.trace = test::ReadText(dir / "trace.jsonl");
  return run;
}

// Misses of 1 and 3 give 2. A run without landings gives 0, which would pass for perfect aim, so
// the caller checks the landing counts first.
double MeanMiss(const SkillRun& run) {
  double sum = 0.0;
  for (const Landing& l : run.landings) sum += glm::distance(l.aimedAt, l.landed);
  return run.landings.empty() ? 0.0 : sum / double(run.landings.size());
}

TEST(BotSkill, ANoviceLandsItsBallsFartherFromItsTargetsThanTheExpert) {
  const SkillRun novice = Play("novice", 1, "level05");
  const SkillRun expert = Play("expert", 1, "level05");
  ASSERT_TRUE(novice.finished && expert.finished) << "each run ends at its outcome";
  ASSERT_GE(novice.landings.size(), 10u);
  ASSERT_GE(expert.landings.size(), 10u);
  const double noviceMiss = MeanMiss(novice), expertMiss = MeanMiss(expert);
  EXPECT_GT(noviceMiss, expertMiss * 1.5) << "novice " << noviceMiss << " m, expert " << expertMiss;
}

TEST(BotSkill, ARunRepeatsForItsSeedAndAnotherSeedAimsOtherwise) {
  const SkillRun first = Play("novice", 1, "level01");
  const SkillRun again = Play("novice", 1, "level01");
  const SkillRun other = Play("novice", 2, "level01");
  ASSERT_FALSE(first.landings.empty());
  EXPECT_EQ(first.trace, again.trace);
  ASSERT_EQ(first.landings.size(), again.landings.size());
  // Differing counts already prove the runs differ, and starting from false then keeps the loop
  // from indexing past the end of the other run's landings.
  bool sameAim = first.landings.size() == other.landings.size();
  for (size_t i = 0; i < first.landings.size(); ++i) {
    EXPECT_EQ(first.landings[i].landed, again.landings[i].landed) << "ball " << i;
    if (sameAim) sameAim = first.landings[i].landed == other.landings[i].landed;
  }
  EXPECT_FALSE(sameAim) << "the seed draws the aim error";
}

// The first manager found in root order, or null if the scene has none.
LevelManager* ManagerOf(Scene& scene) {
  for (NodeRef root : scene.Roots()) {
    const Node* n = scene.Get(root);
    if (LevelManager* m = n ? n->GetComponentInChildren<LevelManager>() : nullptr) return m;
  }
  return nullptr;
}

TEST(BotSkill, ALevelIsPlayedAloneByItsName) {
  test::TempDir dir;
  Options options;
  options.headless = true;
  options.dataDir = dir.Path();
  std::string last;  // the last random-phase template, as the scene lists them
  int ordered = 0;
  {
    std::unique_ptr<Session> game = Session::Start(options);
    ASSERT_TRUE(game);
    LevelManager* m = ManagerOf(game->scene());
    ASSERT_TRUE(m && !m->randLevels.empty() && m->randLevels.back());
    // Copied into a string because it is used after this session is gone. The "levels/" prefix is
    // cut off below, so "levels/abc" is asked for as "abc".
    last = m->randLevels.back()->Name();
    ordered = int(m->levels.size());
  }
  // A random-phase level plays as the only random template, after the ordered ones.
  options.level = last.substr(std::string("levels/").size());
  std::unique_ptr<Session> game = Session::Start(options);
  ASSERT_TRUE(game);
  game->scene().Tick(options.frameTime);
  const LevelManager* m = ManagerOf(game->scene());
  ASSERT_TRUE(m && m->CurrentTemplate());
  EXPECT_EQ(m->CurrentTemplate()->Name(), last);
  // Ordered levels take counts 0 to ordered - 1, so with 5 of them the lone random level is number
  // 5.
  EXPECT_EQ(m->currentLevelCount, ordered);

  options.level = "level99";
  EXPECT_EQ(Session::Start(options), nullptr) << "a level the lists lack stops the start";
}

}  // namespace
}  // namespace ink
