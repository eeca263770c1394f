// The shipped game for the level flow's tests: the whole main scene (level manager, squad,
// cannon, pools, painter, interface and the shipped levels), with every analytics event,
// preference write and game event it sends kept in one journal, in the order they came.
#pragma once

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "game/cannon/bullet.h"
#include "game/cannon/bullet_pool.h"
#include "game/cannon/particle_pool.h"
#include "game/enemies/enemy.h"
#include "game/flow/level.h"
#include "game/flow/level_manager.h"
#include "game/squad/player_squad.h"
#include "platform/input/input.h"
#include "platform/scene/node.h"
#include "platform/services/analytics.h"
#include "platform/services/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/label.h"
#include "tests/game/game_fixture.h"

namespace ink::test {

// One line of the journal: "analytics start 0", "pref lvl 1", "level_loaded 1",
// "outcome Win", "panel win", ...
using Journal = std::vector<std::string>;

inline std::string FieldText(const EventField& f) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<V, bool>) {
          return v ? "true" : "false";
        } else {
          return std::to_string(v);
        }
      },
      f.value);
}

// Journals everything `scene` reports. The text of an event is its name and the value of its
// first field ("outcome" and "panel" lead with what they are about, the others with the level).
inline void KeepJournal(Scene& scene, Journal& journal) {
  scene.analytics().AddListener([&journal](ProgressionStatus status, const std::string& name) {
    journal.push_back("analytics " + std::string(ProgressionStatusName(status)) + " " + name);
  });
  scene.prefs().AddListener([&journal](const std::string& key, int32_t value) {
    journal.push_back("pref " + key + " " + std::to_string(value));
  });
  scene.events().AddListener([&journal](std::string_view name, std::span<const EventField> f) {
    std::string line(name);
    if (!f.empty()) line.append(" ").append(FieldText(f.front()));
    journal.push_back(std::move(line));
  });
}

inline int CountOf(const Journal& journal, std::string_view prefix) {
  return int(std::count_if(journal.begin(), journal.end(),
                           [&](const std::string& line) { return line.starts_with(prefix); }));
}

class FlowFixture : public GameFixture {
 protected:
  FlowFixture() {
    KeepJournal(scene, journal);
    root = Spawn("scene");
    manager = Get<LevelManager>(root, "Game/LevelManager");
  }

  // The first frame: the manager starts the game and loads the level stored in the prefs.
  void Launch() {
    scene.Tick(kFrame);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(level(), nullptr);
  }
  // A tap, by default on the level itself (the aim pad, where an outcome panel later puts
  // its button), which starts a loaded level.
  void Tap(Vec2 at = {270, 400}) {
    Input::Of(scene).Push({PointerPhase::Down, at});
    scene.Tick(kFrame);
    Input::Of(scene).Push({PointerPhase::Up, at});
    scene.Tick(kFrame);
  }

  Level* level() { return scene.Get(manager->curLevel); }
  PlayerSquad& squad() { return *scene.Get(manager->player); }
  BulletPool& balls() { return *scene.Get(manager->pool); }
  ParticlePool& splashes() { return *scene.Get(manager->splashPool); }
  DieCutScene& cutScene() { return *scene.Get(manager->dieCutScene); }
  float Progress() {
    UiManager& ui = *scene.Get(manager->uiManager);
    return scene.Get(scene.Get(ui.inGamePanel)->progressSlider)->FillAmount();
  }
  bool Shown(std::string_view path) { return NodeAt(root, path).ActiveInHierarchy(); }
  std::string TextAt(std::string_view path) { return Get<Label>(root, path)->Text(); }

  // A paint ball lent by the manager's pool, as the cannon takes one, placed at `at`.
  Bullet& BallAt(Vec3 at) {
    auto* ball = dynamic_cast<Bullet*>(balls().GetFromPool());
    EXPECT_NE(ball, nullptr);
    ball->node().SetPosition(at);
    return *ball;
  }
  bool InFlight(const Bullet& ball) {
    return balls().activeBulletsDic.Find(ball.NodeHandle()) != nullptr;
  }
  // A shipped soldier standing at `at`, set up for the current level.
  Enemy& SoldierAt(Vec3 at) {
    NodeRef node = Spawn("prefabs/enemy_soldier");
    scene.Get(node)->SetPosition(at);
    Enemy& soldier = *Get<Enemy>(node);
    soldier.Init(manager->player, manager->curState, level()->FinishPoint);
    return soldier;
  }

  // The colour a level template is configured with, read from its file.
  static std::string ConfiguredColour(const Template& tmpl) {
    std::ifstream in(tmpl.File());
    nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    for (const nlohmann::json& c : file["components"]) {
      if (c["type"] == "Level") return c.value("LevelState", "GREEN");
    }
    ADD_FAILURE() << tmpl.File() << " has no Level";
    return "";
  }

  Journal journal;
  NodeRef root;
  LevelManager* manager = nullptr;
};

}  // namespace ink::test
