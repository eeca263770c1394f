// The bot below the expert's skill: what a person's eye and hand add to the expert's choice of
// target and aim. Attention rests on one target until it is done, or until an enemy draws it
// away; a new one is noticed only after the skill's reaction; the aim is off by an error that
// halves each second on the target; the finger drags no faster than a hand.
#include <cmath>
#include <numbers>

#include "app/autoplay.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"

namespace ink {
namespace {

constexpr float kErrorRange = 20.0f;   // metres at which a skill's aim error is given
constexpr float kWideScreen = 540.0f;  // pixels across at which a drag speed is given

}  // namespace

std::optional<Autoplay::Target> Autoplay::AttendTarget(double now) {
  std::optional<Target> kept = attention_ ? StillTarget(attention_->target, now) : std::nullopt;
  // An enemy running for the finish draws the eye from whatever else it was on.
  std::optional<Target> threat;
  if (kept && !kept->enemy && options_.shootEnemies) threat = EnemyTarget();
  if (threat) {
    Notice(*threat, now);
  } else if (kept) {
    attention_->target = *kept;
  } else if (std::optional<Target> next = ChooseTarget(now)) {
    Notice(*next, now);
  } else {
    attention_.reset();
    return std::nullopt;
  }
  if (now < attention_->settledAt) return std::nullopt;
  return attention_->target;
}

void Autoplay::Notice(const Target& target, double now) {
  // Sweeping on along bare ground needs no new look; anything else does.
  const bool sweep = attention_ && attention_->target.ground && target.ground;
  // Two normal draws (Box-Muller) for the error's two directions across the line of sight.
  float u = 1.0f - random_.Value();
  float turn = random_.Value() * 2.0f * std::numbers::pi_v<float>;
  float r = std::sqrt(-2.0f * std::log(u));
  attention_ = Attention{.target = target,
                         .settledAt = sweep ? now : now + options_.skill.reaction,
                         .error = {r * std::cos(turn), r * std::sin(turn)}};
}

std::optional<Autoplay::Target> Autoplay::StillTarget(const Target& was, double now) {
  const Node* runner = Runner();
  if (!runner) return std::nullopt;
  const float z = runner->Position().z;
  if (was.ground) {
    if (Painted(was.point, now) || was.point.z < z - 1.0f) return std::nullopt;
    return was;
  }
  const Node* n = scene_.Get(was.node);
  if (!n || !n->ActiveInHierarchy()) return std::nullopt;
  if (const Enemy* e = n->GetComponent<Enemy>()) {
    if (e->isDead) return std::nullopt;
    Target t{
        .point = n->Position() + Vec3(0.0f, kAimHeight, 0.0f), .node = was.node, .enemy = true};
    if (const NavAgent* agent = scene_.Get(e->agent)) t.velocity = agent->Velocity();
    return t;
  }
  if (const Wall* w = n->GetComponent<Wall>()) {
    const MeshRenderer* mesh = scene_.Get(w->mr);
    if (!mesh || w->colored) return std::nullopt;
    Vec3 p = mesh->node().Position();
    if (p.z < z - 0.5f) return std::nullopt;
    return Target{.point = p, .node = was.node};
  }
  if (const PlayerUnit* u = n->GetComponent<PlayerUnit>()) {
    Vec3 p = u->node().Position();
    if (u->curState != UnitState::Uncolor || p.z < z - 3.0f) return std::nullopt;
    return Target{.point = p + Vec3(0.0f, kAimHeight, 0.0f), .node = was.node};
  }
  return std::nullopt;
}

Vec3 Autoplay::AimedPoint(const Target& target, double now) {
  const Camera* camera = Camera::Main(scene_);
  if (!camera || !attention_) return target.point;
  Vec3 sight = target.point - camera->node().Position();
  float distance = glm::length(sight);
  if (distance < 1e-3f) return target.point;
  Vec3 forward = sight / distance;
  Vec3 across = glm::cross(forward, Vec3(0.0f, 1.0f, 0.0f));
  if (glm::length(across) < 1e-3f) across = Vec3(1.0f, 0.0f, 0.0f);
  across = glm::normalize(across);
  Vec3 up = glm::cross(across, forward);
  double held = std::max(0.0, now - attention_->settledAt);
  // Per direction, so the two together are off by the skill's error (root mean square).
  float spread = options_.skill.aimError * distance / kErrorRange *
                 float(std::exp2(-held / options_.skill.aimHalving)) / std::numbers::sqrt2_v<float>;
  return target.point + (across * attention_->error.x + up * attention_->error.y) * spread;
}

Vec2 Autoplay::LimitDrag(Vec2 step) const {
  if (options_.skill.dragSpeed <= 0.0f) return step;
  float most =
      options_.skill.dragSpeed * float(Screen::Of(scene_).width) / kWideScreen * float(pollGap_);
  float length = glm::length(step);
  return length > most && length > 0.0f ? step * (most / length) : step;
}

}  // namespace ink
