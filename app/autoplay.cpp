#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"

namespace ink {
namespace {

constexpr double kStartDelay = 0.4;   // seconds a loaded level is looked at before the tap
constexpr double kButtonDelay = 0.5;  // seconds an open panel is read before its button
constexpr float kOnTarget = 3.0f;     // pixels of crosshair error that count as aimed
constexpr float kEdge = 40.0f;        // the finger lifts and comes back this far from an edge
constexpr float kSample = 0.5f;       // metres between ground checks along the route
// The seed of the bot's own stream, which is apart from the game's; the mix keeps the two from
// starting alike when the game is seeded the same.
constexpr uint64_t kBotStream = 0x9e3779b97f4a7c15ull;

Vec3 Flat(Vec3 v) {
  return {v.x, 0.0f, v.z};
}

template <class T>
T* FindInScene(Scene& scene) {
  for (NodeRef root : scene.Roots()) {
    if (Node* n = scene.Get(root)) {
      if (T* found = n->GetComponentInChildren<T>()) return found;
    }
  }
  return nullptr;
}

}  // namespace

Autoplay::Autoplay(Scene& scene, Options options)
    : scene_(scene), options_(options), random_(options.seed ^ kBotStream) {}

LevelManager* Autoplay::Manager() {
  if (LevelManager* m = scene_.Get(manager_)) return m;
  LevelManager* m = FindInScene<LevelManager>(scene_);
  manager_ = Scene::RefTo(m);
  return m;
}

void Autoplay::Poll(double now, std::vector<PointerEvent>& out) {
  pollGap_ = now - lastPoll_;
  lastPoll_ = now;
  aimingAt_.reset();
  LevelManager* m = Manager();
  if (!m || finished_) {
    Release(out);
    return;
  }
  if (m->currentLevelCount != lastLevel_) {
    lastLevel_ = m->currentLevelCount;
    attempts_ = 0;
    pending_.clear();
  }
  if (m->gameOver) {
    attention_.reset();
    if (options_.oneAttempt) {
      finished_ = true;
      Release(out);
      return;
    }
    OnOutcome(now, out);
    return;
  }
  outcomeSince_ = -1.0;
  if (!m->isListening) {
    // A loaded level: look at it for a moment, then put the finger down to start it.
    if (held_) Release(out);
    if (loadedSince_ < 0.0) loadedSince_ = now;
    if (now - loadedSince_ >= kStartDelay) {
      Screen& screen = Screen::Of(scene_);
      Press({float(screen.width) * 0.5f, float(screen.height) * 0.4f}, out);
      loadedSince_ = -1.0;
    }
    return;
  }
  Aim(now, out);
}

void Autoplay::OnOutcome(double now, std::vector<PointerEvent>& out) {
  if (held_) {
    Release(out);
    return;
  }
  LevelManager* m = Manager();
  UiManager* ui = scene_.Get(m->uiManager);
  if (!ui) return;
  bool won = false;
  Node* panel = nullptr;
  if (UiWinPanel* win = scene_.Get(ui->winPanel); win && win->node().ActiveInHierarchy()) {
    panel = &win->node();
    won = true;
  } else if (UiLosePanel* lose = scene_.Get(ui->losePanel);
             lose && lose->node().ActiveInHierarchy()) {
    panel = &lose->node();
  }
  // Wait for the panel to have opened fully before reading it.
  if (!panel || panel->LocalScale().x < 0.99f) return;
  if (outcomeSince_ < 0.0) outcomeSince_ = now;
  if (now - outcomeSince_ < kButtonDelay) return;
  Button* button = panel->GetComponentInChildren<Button>();
  RectNode* rect = button ? button->node().GetComponent<RectNode>() : nullptr;
  if (!rect) return;

  const Template* played = m->CurrentTemplate();
  if (firstLevel_ < 0) firstLevel_ = m->currentLevelCount;
  if (won) {
    if (played && std::find(won_.begin(), won_.end(), played->Name()) == won_.end()) {
      won_.push_back(played->Name());
    }
    // Every level that loaded (a damaged one is skipped by the game), each won once; of the
    // ordered ones, those from the level the run started at (a stored number skips the rest).
    size_t shipped = 0;
    size_t loaded = 0;
    auto count = [&](const std::vector<Asset<Template>>& list, size_t from) {
      for (size_t i = from; i < list.size(); ++i) {
        const Asset<Template>& t = list[i];
        if (!t) continue;
        ++loaded;
        if (std::find(won_.begin(), won_.end(), t->Name()) != won_.end()) ++shipped;
      }
    };
    count(m->levels, size_t(std::max(firstLevel_, 0)));
    count(m->randLevels, 0);
    // The last win still taps NEXT, so the stored number moves on like a player's would.
    if (m->currentLevelCount != wonLevel_) ++wins_;  // once, however long the panel stays
    wonLevel_ = m->currentLevelCount;
    if (options_.levels > 0) {
      finished_ = wins_ >= options_.levels;
    } else if (shipped >= loaded) {
      finished_ = true;
    }
  } else if (++attempts_ >= options_.maxAttempts) {
    finished_ = true;
    return;
  }
  Vec2 at = rect->ScreenRect().Center();
  out.push_back({PointerPhase::Down, at});
  out.push_back({PointerPhase::Up, at});
  outcomeSince_ = -1.0;
}

void Autoplay::Press(Vec2 at, std::vector<PointerEvent>& out) {
  finger_ = at;
  held_ = true;
  out.push_back({PointerPhase::Down, at});
}

void Autoplay::Release(std::vector<PointerEvent>& out) {
  if (!held_) return;
  held_ = false;
  out.push_back({PointerPhase::Up, finger_});
}

void Autoplay::Aim(double now, std::vector<PointerEvent>& out) {
  Screen& screen = Screen::Of(scene_);
  const Vec2 centre{float(screen.width) * 0.5f, float(screen.height) * 0.45f};
  if (!held_) {
    if (now < pressAt_) return;  // the finger is on its way back
    Press(centre, out);
    return;
  }
  LevelManager* m = Manager();
  CannonController* cannon = scene_.Get(m->cannonController);
  CustomInput* pad = cannon ? scene_.Get(cannon->input) : nullptr;
  RectNode* crosshair = pad ? scene_.Get(pad->handle2) : nullptr;
  if (!crosshair || crosshair->SizeDelta().x <= 0.0f) return;

  const bool human = options_.skill.Human();
  std::optional<Target> target = human ? AttendTarget(now) : ChooseTarget(now);
  aimingAt_ = target ? std::optional<Vec3>(target->point) : std::nullopt;
  std::optional<Vec2> wanted;
  if (target && human) {
    Target aimed = *target;
    aimed.point = AimedPoint(*target, now);
    wanted = CrosshairFor(aimed);
  } else if (target) {
    wanted = CrosshairFor(*target);
  }
  if (!wanted) return;
  UiRect rect = crosshair->ScreenRect();
  Vec2 error = *wanted - rect.Center();
  float length = glm::length(error);
  if (length <= kOnTarget) {
    if (onTargetSince_ < 0.0) onTargetSince_ = now;
    // A ball has left for this patch of ground: count it as painted until it lands.
    if (target->ground && now - onTargetSince_ >= cannon->fireRate) {
      pending_.push_back({target->point, now + 1.0});
      onTargetSince_ = -1.0;
    }
    return;
  }
  onTargetSince_ = -1.0;
  // The crosshair leads the pad's first marker by the latest step, so a step s moves it from
  // marker + old step to marker + 2s: half the way from the marker to the wanted point.
  RectNode* marker = scene_.Get(pad->handle);
  if (!marker) return;
  Vec2 wantedStep = (*wanted - marker->ScreenRect().Center()) * 0.5f;
  // Screen pixels of step per pixel of drag beyond the pixel every movement loses.
  float gain = pad->speed * rect.width / crosshair->SizeDelta().x;
  if (gain <= 0.0f || glm::length(wantedStep) < 0.25f) return;
  float drag = std::min(glm::length(wantedStep) / gain, pad->maxMagnitude) + 1.0f;
  Vec2 step = glm::normalize(wantedStep) * drag;
  if (human) step = LimitDrag(step);
  Vec2 next = finger_ + step;
  if (next.x < kEdge || next.y < kEdge || next.x > float(screen.width) - kEdge ||
      next.y > float(screen.height) - kEdge) {
    // Out of room: lift the finger and put it down again in the middle (a press moves nothing).
    Release(out);
    pressAt_ = now + options_.skill.liftPause;
    return;
  }
  finger_ = next;
  out.push_back({PointerPhase::Move, next});
}

std::optional<Autoplay::Target> Autoplay::ChooseTarget(double now) {
  std::erase_if(pending_, [&](const Pending& p) { return p.until < now; });
  if (options_.shootEnemies) {
    if (auto t = EnemyTarget()) return t;
  }
  if (auto t = WallTarget(14.0f)) return t;
  if (auto t = GroundTarget(now, 7.0f)) return t;
  if (auto t = BystanderTarget(26.0f)) return t;
  if (auto t = WallTarget(30.0f)) return t;
  if (auto t = GroundTarget(now, 18.0f)) return t;
  return std::nullopt;
}

std::optional<Autoplay::Target> Autoplay::EnemyTarget() {
  LevelManager* m = Manager();
  const Enemy* best = nullptr;
  float bestLeft = 0.0f;
  for (Ref<Enemy> ref : m->activeEnemies) {
    const Enemy* e = scene_.Get(ref);
    if (!e || e->isDead || !e->node().ActiveInHierarchy()) continue;
    const Node* goal = scene_.Get(e->followingPoint);
    float left = goal ? glm::distance(e->node().Position(), goal->Position()) : 0.0f;
    if (!best || left < bestLeft) {
      best = e;
      bestLeft = left;
    }
  }
  if (!best) return std::nullopt;
  Target t{.point = best->node().Position() + Vec3(0.0f, kAimHeight, 0.0f),
           .node = best->node().Ref(),
           .enemy = true};
  if (const NavAgent* agent = scene_.Get(best->agent)) t.velocity = agent->Velocity();
  return t;
}

const Node* Autoplay::Runner() {
  LevelManager* m = Manager();
  const RouteRunner* runner = scene_.Get(m->ActivePlayer());
  return runner ? scene_.Get(runner->RunnerNode()) : nullptr;
}

std::optional<Autoplay::Target> Autoplay::BystanderTarget(float ahead) {
  LevelManager* m = Manager();
  const Node* runner = Runner();
  if (!runner) return std::nullopt;
  float z = runner->Position().z;
  for (Ref<PlayerUnit> ref : m->levelinfo.units) {
    const PlayerUnit* u = scene_.Get(ref);
    if (!u || u->curState != UnitState::Uncolor) continue;
    Vec3 p = u->node().Position();
    if (p.z < z - 3.0f || p.z > z + ahead) continue;
    return Target{.point = p + Vec3(0.0f, kAimHeight, 0.0f), .node = u->node().Ref()};
  }
  return std::nullopt;
}

std::optional<Autoplay::Target> Autoplay::WallTarget(float ahead) {
  LevelManager* m = Manager();
  const Node* runner = Runner();
  if (!runner) return std::nullopt;
  float z = runner->Position().z;
  for (Ref<Wall> ref : m->levelinfo.walls) {
    const Wall* w = scene_.Get(ref);
    const MeshRenderer* mesh = w ? scene_.Get(w->mr) : nullptr;
    if (!mesh || w->colored) continue;
    Vec3 p = mesh->node().Position();
    if (p.z < z - 0.5f || p.z > z + ahead) continue;
    return Target{.point = p, .node = w->node().Ref()};
  }
  return std::nullopt;
}

std::vector<Ref<WallWayPoint>> Autoplay::RouteAhead() {
  std::vector<Ref<WallWayPoint>> route;
  LevelManager* m = Manager();
  const Level* level = scene_.Get(m->curLevel);
  if (!level) return route;
  for (size_t i = size_t(std::max(level->curWallIndex, 0)); i < level->walls.size(); ++i) {
    const Wall* w = scene_.Get(level->walls[i]);
    if (!w) continue;
    size_t first = int32_t(i) == level->curWallIndex ? size_t(level->curWallWaypoint + 1) : 0;
    for (size_t k = first; k < w->nodes.size(); ++k) route.push_back(w->nodes[k]);
  }
  if (level->curWallIndex < int32_t(level->walls.size())) route.push_back(level->FinishPoint);
  return route;
}

bool Autoplay::Painted(Vec3 p, double now) const {
  const LevelManager* m = scene_.Get(manager_);
  const BallPainter* painter = m ? scene_.Get(m->painter) : nullptr;
  if (!painter || painter->CheckPlayer(p)) return true;
  float reach = painter->radiusDistance * 0.8f;
  for (const Pending& shot : pending_) {
    if (shot.until >= now && glm::distance(Flat(shot.point), Flat(p)) <= reach) return true;
  }
  return false;
}

std::optional<Autoplay::RunView> Autoplay::ViewRun() {
  LevelManager* m = Manager();
  RunView view;
  if (const RunningPlayer* solo = m->SoloRunner()) {
    // A runner is not hurt by bare ground, but paint under it keeps its indicator off.
    if (solo->isDead) return std::nullopt;
    view.from = solo->node().Position();
    view.offsets.push_back(Vec3(0.0f));
    view.curWp = solo->curWp;
    const WallWayPoint* running = scene_.Get(view.curWp);
    view.inTheOpen = running && running->index == 0 && !solo->isChecking;
    view.startLine = -1e9f;
    return view;
  }
  PlayerSquad* squad = scene_.Get(m->player);
  if (!squad || squad->squad.empty()) return std::nullopt;
  view.from = squad->node().Position();
  for (Ref<PlayerUnit> ref : squad->squad) {
    if (const PlayerUnit* u = scene_.Get(ref); u && !u->isDead) {
      view.offsets.push_back(Flat(u->node().Position() - view.from));
    }
  }
  view.curWp = squad->curWp;
  view.inTheOpen = squad->squadState == UnitState::Moving;
  view.startLine = squad->startCheckPoint.z;
  return view;
}

std::optional<Autoplay::Target> Autoplay::GroundTarget(double now, float ahead) {
  std::optional<RunView> run = ViewRun();
  if (!run) return std::nullopt;
  const Vec3 from = run->from;
  // The runs in the open are the ones that end at a wall's first stop or at the finish.
  std::vector<std::pair<Vec3, Vec3>> runs;
  Vec3 at = from;
  const WallWayPoint* current = scene_.Get(run->curWp);
  if (current && current->index == 0 && run->inTheOpen) {
    runs.push_back({at, current->node().Position()});
  }
  if (current) at = current->node().Position();
  for (Ref<WallWayPoint> ref : RouteAhead()) {
    const WallWayPoint* wp = scene_.Get(ref);
    if (!wp) continue;
    Vec3 to = wp->node().Position();
    if (wp->index == 0) runs.push_back({at, to});
    at = to;
  }
  float travelled = 0.0f;
  for (auto [a, b] : runs) {
    float length = glm::distance(Flat(a), Flat(b));
    for (float s = 0.0f; s <= length; s += kSample) {
      if (travelled + s > ahead) return std::nullopt;
      Vec3 p = a + (b - a) * (length > 0.0f ? s / length : 0.0f);
      for (Vec3 o : run->offsets) {
        Vec3 q = p + o;
        if (q.z <= run->startLine) continue;
        if (!Painted(q, now)) return Target{.point = Vec3(q.x, from.y, q.z), .ground = true};
      }
    }
    travelled += length;
  }
  return std::nullopt;
}

std::optional<Vec2> Autoplay::CrosshairFor(const Target& target) {
  LevelManager* m = Manager();
  CannonController* cannon = scene_.Get(m->cannonController);
  Camera* camera = Camera::Main(scene_);
  if (!cannon || !camera) return std::nullopt;
  const Node* muzzle = scene_.Get(cannon->firePoint);
  CustomInput* pad = scene_.Get(cannon->input);
  RectNode* crosshair = pad ? scene_.Get(pad->handle2) : nullptr;
  Canvas* canvas = crosshair ? crosshair->GetCanvas() : nullptr;
  if (!muzzle || !canvas) return std::nullopt;

  // The ball's launch speed: the cannon's push acts for one fixed step on a ball of the pool.
  if (!ballMass_) {
    if (BulletPool* pool = scene_.Get(m->pool)) {
      for (Ref<AutoDestructable> ref : pool->pool) {
        auto* ball = dynamic_cast<Bullet*>(scene_.Get(ref));
        if (RigidBody* body = ball ? scene_.Get(ball->rb) : nullptr) {
          ballMass_ = std::max(body->mass, 1e-4f);
          break;
        }
      }
    }
    if (!ballMass_) return std::nullopt;
  }
  float speed = cannon->shootSpeed * scene_.time().FixedDeltaTime() / *ballMass_;
  float g = -Physics::Of(scene_).Gravity().y;
  Vec3 from = muzzle->Position();
  Vec3 to = target.point + target.velocity * (glm::distance(from, target.point) / speed);

  // The lower of the two arcs through the target.
  Vec3 flat = Flat(to - from);
  float dx = glm::length(flat);
  float dy = to.y - from.y;
  Vec3 dir;
  if (dx < 1e-3f || g <= 0.0f) {
    dir = glm::normalize(to - from);
  } else {
    float v2 = speed * speed;
    float disc = v2 * v2 - g * (g * dx * dx + 2.0f * dy * v2);
    if (disc < 0.0f) return std::nullopt;
    float angle = std::atan((v2 - std::sqrt(disc)) / (g * dx));
    dir = flat / dx * std::cos(angle) + Vec3(0.0f, std::sin(angle), 0.0f);
  }
  // The crosshair sits on the aim canvas's plane, where the cannon's line of fire meets it.
  Vec3 eye = camera->node().Position();
  Vec3 forward = camera->node().Forward();
  float along = glm::dot(dir, forward);
  if (along <= 0.05f) return std::nullopt;
  float t = (canvas->planeDistance - glm::dot(from - eye, forward)) / along;
  Vec3 onPlane = from + dir * t;
  Screen& screen = Screen::Of(scene_);
  Vec3 pixel = camera->WorldToScreenPoint(onPlane, screen.width, screen.height);
  return Vec2(pixel.x, pixel.y);
}

}  // namespace ink
