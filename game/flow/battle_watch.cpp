// The battle watch: each frame, the progress bar, and every paint ball in flight against the
// watched enemies and the uncoloured bystanders. These are LevelManager's operations on its
// fields, kept out of level_manager.cpp because they are the per-frame combat, not the flow.
#include <cstddef>
#include <vector>

#include "game/flow/level_manager.h"

namespace ink {

// Does nothing unless the runner, finish, bar and a positive levelDistance are all there; that
// last check also keeps the division below from dividing by zero.
void LevelManager::ListenProgression() {
  if (gameOver || !isListening) return;
  Scene& s = scene();
  const RouteRunner* runner = s.Get(ActivePlayer());
  const Node* running = runner ? s.Get(runner->RunnerNode()) : nullptr;
  Level* level = s.Get(curLevel);
  Finish* finish = level ? s.Get(level->FinishPoint) : nullptr;
  UiManager* ui = s.Get(uiManager);
  if (!running || !finish || !ui || levelDistance <= 0.0f) return;
  float d = glm::distance(running->Position(), finish->node().Position());
  // Straight-line distance, not route length: with levelDistance 40 and 10 left, the bar gets
  // 0.75. The value falls below 0 while the runner is farther away than levelDistance.
  ui->ListenProgression(1.0f - d / levelDistance);
}

void LevelManager::ListenEnemies() {
  if (gameOver || !isListening) return;
  Scene& s = scene();
  BulletPool* balls = s.Get(pool);
  if (!balls) return;
  // Keys are copied first so that handing balls back cannot disturb the walk; each is looked up
  // again, and one no longer lent is skipped.
  ballSnapshot_.clear();
  for (const auto& entry : balls->activeBulletsDic) ballSnapshot_.push_back(entry.key);
  const float radius = EnemyDieDistance;
  for (size_t bi = ballSnapshot_.size(); bi-- > 0;) {
    Ref<AutoDestructable>* lent = balls->activeBulletsDic.Find(ballSnapshot_[bi]);
    auto* ball = lent ? dynamic_cast<Bullet*>(s.Get(*lent)) : nullptr;
    if (!ball) continue;
    Vec3 b = ball->node().Position();
    bool hit = false;
    // Walked backwards, so the erase shifts only entries already checked. The loop runs on after a
    // hit: one ball can down several soldiers.
    for (size_t j = activeEnemies.size(); j-- > 0;) {
      Enemy* e = s.Get(activeEnemies[j]);
      if (!e || e->isDead) continue;
      Vec3 p = e->node().Position();
      if (glm::distance(p, b) > radius) continue;
      e->Die(NormalizedOrZero(p - b));
      activeEnemies.erase(activeEnemies.begin() + std::ptrdiff_t(j));
      hit = true;
      s.events().Emit("enemy_killed");
    }
    for (size_t k = levelinfo.units.size(); k-- > 0;) {
      PlayerUnit* u = s.Get(levelinfo.units[k]);
      if (!u || u->curState != UnitState::Uncolor) continue;
      if (glm::distance(u->node().Position(), b) > radius) continue;
      u->ChangeState(UnitState::MovingToSquad);
      hit = true;
      s.events().Emit("unit_recruited");
    }
    // Settled after both loops, so one ball can down soldiers and recruit bystanders before it is
    // spent.
    if (hit) {
      ball->Splash();
      ball->SetToPull();
    }
  }
}

void LevelManager::AddEnemies(const std::vector<Ref<Enemy>>& enemy) {
  activeEnemies.insert(activeEnemies.end(), enemy.begin(), enemy.end());
}

void LevelManager::CheckPlayerState(const ColorInfo& info) {
  // Without a level, or with a colour other than the current wall's, the player counts as
  // detected.
  Level* level = scene().Get(curLevel);
  if (level && info.color == level->GetCurWallInfo()) {
    if (RouteRunner* runner = scene().Get(ActivePlayer())) runner->CheckToRun();
  } else {
    DetectPlayer();
  }
}

}  // namespace ink
