// The bot at a person's skill, in process on one shipped level: where its balls land against
// what it aimed them at, and that a run repeats for its seed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "app/session.h"
#include "game/cannon/bullet.h"
#include "platform/scene/scene.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

struct Landing {
  Vec3 aimedAt;
  Vec3 landed;
};

struct SkillRun {
  std::vector<Landing> landings;
  std::string trace;
  bool finished = false;
};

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
    std::unique_ptr<Session> session = Session::Start(options);
    if (!session) return run;
    Scene& scene = session->scene();
    struct Flight {
      std::optional<Vec3> aimedAt;
      Vec3 last{0.0f};
    };
    std::map<const Bullet*, Flight> flying;
    for (int frame = 0; frame < 60 * 60 && !session->bot()->Finished(); ++frame) {
      scene.Tick(options.frameTime);
      for (const Bullet* ball : Balls(scene)) {
        auto it = flying.find(ball);
        if (ball->node().ActiveInHierarchy()) {
          if (it == flying.end())
            it = flying.emplace(ball, Flight{session->bot()->AimingAt()}).first;
          it->second.last = ball->node().Position();
        } else if (it != flying.end()) {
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

double MeanMiss(const std::vector<SkillRun>& runs) {
  double sum = 0.0;
  size_t n = 0;
  for (const SkillRun& run : runs) {
    for (const Landing& l : run.landings) {
      sum += glm::distance(l.aimedAt, l.landed);
      ++n;
    }
  }
  return n ? sum / double(n) : 0.0;
}

TEST(BotSkill, ANoviceLandsItsBallsFartherFromItsTargetsThanTheExpert) {
  std::vector<SkillRun> novice, expert;
  for (uint64_t seed : {1, 2}) {
    novice.push_back(Play("novice", seed, "level05"));
    expert.push_back(Play("expert", seed, "level05"));
    ASSERT_TRUE(novice.back().finished && expert.back().finished) << "each run ends at its outcome";
    ASSERT_GE(novice.back().landings.size(), 5u);
    ASSERT_GE(expert.back().landings.size(), 5u);
  }
  const double noviceMiss = MeanMiss(novice), expertMiss = MeanMiss(expert);
  EXPECT_GT(noviceMiss, expertMiss * 1.5) << "novice " << noviceMiss << " m, expert " << expertMiss;
}

TEST(BotSkill, ARunRepeatsForItsSeedAndAnotherSeedAimsOtherwise) {
  SkillRun first = Play("casual", 3, "level01");
  SkillRun again = Play("casual", 3, "level01");
  SkillRun other = Play("casual", 4, "level01");
  ASSERT_FALSE(first.landings.empty());
  EXPECT_EQ(first.trace, again.trace);
  ASSERT_EQ(first.landings.size(), again.landings.size());
  bool sameAim = first.landings.size() == other.landings.size();
  for (size_t i = 0; i < first.landings.size(); ++i) {
    EXPECT_EQ(first.landings[i].landed, again.landings[i].landed) << "ball " << i;
    if (sameAim) sameAim = first.landings[i].landed == other.landings[i].landed;
  }
  EXPECT_FALSE(sameAim) << "the seed draws the aim error";
}

TEST(BotSkill, AnUnknownLevelStopsTheStart) {
  test::TempDir dir;
  Options options;
  options.headless = true;
  options.level = "level99";
  options.dataDir = dir.Path();
  EXPECT_EQ(Session::Start(options), nullptr);
}

}  // namespace
}  // namespace ink
