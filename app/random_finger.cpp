#include "app/random_finger.h"

#include <algorithm>

#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_node.h"

namespace ink {

void RandomFinger::Poll(double now, std::vector<PointerEvent>& out) {
  if (held_) {
    Move(now, out);
    if (now >= until_) {
      out.push_back({PointerPhase::Up, at_});
      held_ = false;
      until_ = now + double(random_.Range(0.0f, 0.6f));  // a pause before the next gesture
    }
  } else if (now >= until_) {
    Begin(now, out);
  }
  last_ = now;
}

void RandomFinger::Begin(double now, std::vector<PointerEvent>& out) {
  const float roll = random_.Value();
  velocity_ = Vec2{0.0f};
  if (roll < 0.4f) {  // a tap, on a button when one is there
    at_ = OnAButton().value_or(AnyPoint());
    until_ = now + double(random_.Range(0.02f, 0.2f));
  } else if (roll < 0.75f) {  // a drag, as on the aim pad
    at_ = AnyPoint();
    velocity_ = {random_.Range(-900.0f, 900.0f), random_.Range(-900.0f, 900.0f)};
    until_ = now + double(random_.Range(0.1f, 3.0f));
  } else if (roll < 0.9f) {  // the finger held still: the cannon fires
    at_ = AnyPoint();
    until_ = now + double(random_.Range(0.3f, 4.0f));
  } else {  // no finger for a while
    until_ = now + double(random_.Range(0.2f, 2.0f));
    return;
  }
  held_ = true;
  out.push_back({PointerPhase::Down, at_});
}

void RandomFinger::Move(double now, std::vector<PointerEvent>& out) {
  if (velocity_ == Vec2{0.0f}) return;
  const Screen& screen = Screen::Of(scene_);
  const Vec2 size{float(screen.width), float(screen.height)};
  Vec2 next = at_ + velocity_ * float(now - last_);
  // Off an edge the finger turns back, as a thumb does, and now and then changes its mind.
  for (int axis = 0; axis < 2; ++axis) {
    if (next[axis] < 0.0f || next[axis] > size[axis]) velocity_[axis] = -velocity_[axis];
  }
  if (random_.Value() < 0.05f) velocity_ = glm::vec2{velocity_.y, -velocity_.x};
  at_ = glm::clamp(next, Vec2{0.0f}, size);
  out.push_back({PointerPhase::Move, at_});
}

Vec2 RandomFinger::AnyPoint() {
  const Screen& screen = Screen::Of(scene_);
  return {random_.Range(0.0f, float(screen.width)), random_.Range(0.0f, float(screen.height))};
}

std::optional<Vec2> RandomFinger::OnAButton() {
  std::vector<Button*> buttons;
  for (NodeRef root : scene_.Roots()) {
    if (const Node* node = scene_.Get(root)) node->GetComponentsInChildren<Button>(buttons);
  }
  std::vector<UiRect> live;
  for (const Button* button : buttons) {
    const RectNode* rect = button->node().GetComponent<RectNode>();
    if (!rect || !button->IsLive()) continue;
    UiRect r = rect->ScreenRect();
    if (r.width > 0.0f && r.height > 0.0f) live.push_back(r);
  }
  if (live.empty()) return std::nullopt;
  const UiRect& r = live[size_t(random_.Range(0, int(live.size())))];
  return Vec2{r.x + r.width * random_.Range(0.1f, 0.9f),
              r.y + r.height * random_.Range(0.1f, 0.9f)};
}

}  // namespace ink
