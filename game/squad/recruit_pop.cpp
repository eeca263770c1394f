/*
 * Triggers on the frame a living unit's isTransfer turns on, then runs two effects side by side: a
 * tween scales the body, while LateUpdate itself advances the colour blend through age_. Pop
 * restarts both, so a second recruitment begins from the rest scale and from age zero.
 */
#include "game/squad/recruit_pop.h"

#include <algorithm>

#include "game/core/color_wear.h"
#include "platform/content/fields.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void RecruitPop::Fields(FieldVisitor& v) {
  v("body", body);
  v("popScale", popScale, FieldRange{0, 10});
  v("popTime", popTime, FieldRange{0, 10});
  v("washTime", washTime, FieldRange{0, 10});
}

void RecruitPop::Awake() {
  if (const Node* b = scene().Get(body)) restScale_ = b->LocalScale();
}

void RecruitPop::LateUpdate() {
  const PlayerUnit* unit = node().GetComponent<PlayerUnit>();
  if (!unit) return;
  bool transfer = unit->isTransfer && !unit->isDead;
  if (transfer && !wasTransfer_) Pop();
  wasTransfer_ = transfer;
  // Taking its slot gives the unit its shared colour material, which ends the wash.
  if (!transfer) washing_ = false;
  if (!washing_) return;
  age_ += scene().time().DeltaTime();
  // A zero washTime gives t = 1, so the whole wash lands in one frame with no division by zero.
  float t = washTime > 0.0f ? std::min(age_ / washTime, 1.0f) : 1.0f;
  if (MaterialSlots* r = scene().Get(unit->mr)) {
    ApplyColorProgression(r->MaterialInstance(0), t, unit->StartAlbedo, unit->StartHDR,
                          unit->EndAlbedo, unit->EndHDR);
  }
  if (t >= 1.0f) washing_ = false;
}

void RecruitPop::Pop() {
  washing_ = true;
  age_ = 0.0f;
  Tweens& tweens = Tweens::Of(scene());
  tweens.Kill(pop_);
  Scene* s = &scene();
  Ref<RecruitPop> self = Scene::RefTo(*this);
  NodeRef target = body;
  Vec3 rest = restScale_;
  float half = popTime * 0.5f;
  // The return half is stored in pop_ too, so a later Pop can kill whichever half is running; with
  // popTime 0.3 each half takes 0.15 seconds.
  auto settle = [s, self, target, rest, half] {
    if (RecruitPop* pop = s->Get(self))
      pop->pop_ = Tweens::Of(*s).Scale(target, rest, half, TweenOptions{.ease = Ease::InOutSine});
  };
  // The killed tween may have left the body part-swollen.
  if (Node* b = s->Get(body)) b->SetLocalScale(rest);
  pop_ = tweens.Scale(body, rest * popScale, half,
                      TweenOptions{.ease = Ease::OutQuad, .onComplete = settle});
}

}  // namespace ink
