/*
 * Draws a wall's paint as a disc growing from the contact point, over a wall put back to its
 * unpainted look, then swells the cover once. OnCollisionEnter only stores the point; LateUpdate
 * watches the wall's colored flag, calls Begin when it first sees it set, and runs Spread each
 * frame until Punch takes over and its tweens end in Finish. The flag seenPainted_ limits each
 * painting to one run, until the wall is unpainted again. The same slabs, made once in Awake,
 * serve every run.
 */
#include "game/walls/wall_paint_spread.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/core/color_wear.h"
#include "platform/content/fields.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/collision.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

namespace {

// Past the wall's own faces, so the cover never fights the wall for a pixel.
constexpr float kMargin = 0.006f;
// Local thickness of a band, as a share of the wall's own: 1.04 stands out by 0.02 at the front
// and at the back.
constexpr float kDepth = 1.04f;

// World distance from the impact to the farthest corner, so a circle of this radius covers the
// face. On a face 4 by 2, a hit in the middle gives about 2.24 and a hit on a corner about 4.47.
float Reach(Vec2 impact, Vec3 scale) {
  float reach = 0.0f;
  for (float cx : {-0.5f, 0.5f}) {
    for (float cy : {-0.5f, 0.5f})
      reach =
          std::max(reach, glm::length(Vec2((cx - impact.x) * scale.x, (cy - impact.y) * scale.y)));
  }
  return reach;
}

}  // namespace

void WallPaintSpread::Fields(FieldVisitor& v) {
  v("coverMesh", coverMesh);
  v("coverMaterial", coverMaterial);
  v("burst", burst);
  v("spreadTime", spreadTime, FieldRange{0, 10});
  v("punchScale", punchScale, FieldRange{0, 10});
  v("punchTime", punchTime, FieldRange{0, 10});
  v("slabs", slabs, FieldRange{1, 64});
}

// Starts at 8% of the reach, so the first frame already shows a spot, and slows towards the end:
// halfway through spreadTime the ease gives 0.75 and the radius is 0.77 of the reach. A spreadTime
// of zero gives the full radius at once.
float WallPaintSpread::RadiusAt(float age, float reach) const {
  float t = spreadTime > 0.0f ? std::clamp(age / spreadTime, 0.0f, 1.0f) : 1.0f;
  return reach * (0.08f + 0.92f * ApplyEase(Ease::OutQuad, t));
}

void WallPaintSpread::Awake() {
  Scene& s = scene();
  for (int32_t i = 0; i < slabs; ++i) {
    NodeRef slab = s.CreateNode("PaintSpread", NodeHandle());
    Node* n = s.Get(slab);
    n->SetLayer(node().Layer());
    s.AddComponent<MeshRenderer>(slab, [&](MeshRenderer& r) {
      r.mesh = coverMesh;
      r.materials = {coverMaterial};
    });
    n->SetActive(false);
    slabs_.push_back(slab);
  }
}

// Climbs from this node through its parents and accepts a Wall only if its renderer sits on this
// very node; a Wall that draws with another node is passed over. Null when there is none, and then
// LateUpdate does nothing.
Wall* WallPaintSpread::OwnWall() const {
  Scene& s = scene();
  for (const Node* n = &node(); n; n = s.Get(n->Parent())) {
    Wall* wall = n->GetComponent<Wall>();
    const MeshRenderer* renderer = wall ? s.Get(wall->mr) : nullptr;
    if (renderer && &renderer->node() == &node()) return wall;
  }
  return nullptr;
}

void WallPaintSpread::OnCollisionEnter(const Collision& collision) {
  if (seenPainted_) return;
  impact_ = collision.point;
  hasImpact_ = true;
}

void WallPaintSpread::LateUpdate() {
  Wall* wall = OwnWall();
  if (!wall) return;
  // Also the way back after a restart: clearing seenPainted_ lets the next painting run. The
  // contact is dropped each frame, so only one made since the last LateUpdate can set the starting
  // point.
  if (!wall->colored) {
    if (phase_ != Phase::Idle) Stop();
    seenPainted_ = false;
    hasImpact_ = false;
    return;
  }
  if (!seenPainted_) {
    seenPainted_ = true;
    Begin(*wall);
  }
  if (phase_ == Phase::Spreading) Spread(*wall);
}

// The wall shows its unpainted look under the cover until the spread has reached every edge.
void WallPaintSpread::Begin(Wall& wall) {
  Node& n = node();
  Vec3 scale = n.LossyScale();
  // Takes the contact into the face's unit box: a point 1 unit right of the centre of a wall 4
  // wide becomes 0.25. Without a contact the spread starts at the centre.
  Vec3 local = hasImpact_ ? glm::inverse(n.Rotation()) * (impact_ - n.Position()) : Vec3(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    local[axis] = scale[axis] != 0.0f ? std::clamp(local[axis] / scale[axis], -0.5f, 0.5f) : 0.0f;
  }
  impactLocal_ = Vec2(local);
  // The hit has already given the wall its painted look; unless that is taken back here, the
  // growing cover would not show against it.
  if (MeshRenderer* renderer = scene().Get(wall.mr)) {
    ApplyColorProgression(renderer->MaterialInstance(0), 0.0f, wall.StartAlbedo, wall.StartHDR,
                          wall.EndAlbedo, wall.EndHDR);
  }
  for (NodeRef slab : slabs_) {
    const Node* sn = scene().Get(slab);
    MeshRenderer* r = sn ? sn->GetComponent<MeshRenderer>() : nullptr;
    if (!r) continue;
    ApplyColorProgression(r->MaterialInstance(0), 1.0f, wall.StartAlbedo, wall.StartHDR,
                          wall.EndAlbedo, wall.EndHDR);
  }
  phase_ = Phase::Spreading;
  age_ = 0.0f;
}

// A disc of bands, each as wide as the circle at its middle, cut to the face.
void WallPaintSpread::Spread(Wall& wall) {
  if (age_ >= spreadTime) {
    Punch(wall);
    return;
  }
  Vec3 scale = node().LossyScale();
  float r = RadiusAt(age_, Reach(impactLocal_, scale));
  // For a radius of 0.7 and seven bands, each is 0.2 high with middles from -0.6 to 0.6; the
  // central one reaches 0.7 to each side, the outermost about 0.36.
  float band = 2.0f * r / float(slabs_.size());
  for (size_t i = 0; i < slabs_.size(); ++i) {
    float mid = -r + band * (float(i) + 0.5f);
    float half = std::sqrt(std::max(r * r - mid * mid, 0.0f));
    Vec2 center{impactLocal_.x, impactLocal_.y + (scale.y != 0.0f ? mid / scale.y : 0.0f)};
    Vec2 extent{scale.x != 0.0f ? half / scale.x : 0.0f,
                scale.y != 0.0f ? 0.5f * band / scale.y : 0.0f};
    ShowSlab(i, center, extent);
  }
  // Advanced after drawing, so the first frame shows the radius at age zero.
  age_ += scene().time().DeltaTime();
}

// Cuts the band to the face plus its margin, in local units, and hides it if nothing is left. A
// band from 0.35 to 0.55 is cut at 0.506.
void WallPaintSpread::ShowSlab(size_t i, Vec2 center, Vec2 half) {
  Node* n = scene().Get(slabs_[i]);
  if (!n) return;
  constexpr float edge = 0.5f + kMargin;
  float x0 = std::max(center.x - half.x, -edge), x1 = std::min(center.x + half.x, edge);
  float y0 = std::max(center.y - half.y, -edge), y1 = std::min(center.y + half.y, edge);
  bool shown = x1 > x0 && y1 > y0;
  if (n->ActiveSelf() != shown) n->SetActive(shown);
  if (!shown) return;
  n->SetLocalPosition(Vec3((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f));
  n->SetLocalRotation(kQuatIdentity);
  n->SetLocalScale(Vec3(x1 - x0, y1 - y0, kDepth));
}

// One band covers the whole wall and swells out and back; the wall takes its painted look
// under it at the end.
void WallPaintSpread::Punch(Wall& wall) {
  phase_ = Phase::Punching;
  HideSlabs();
  ShowSlab(0, Vec2(0.0f), Vec2(0.5f + kMargin));
  if (ParticleEmitter* b = scene().Get(burst)) {
    b->SetStartColor(wall.dissolveState.dissolveColor);
    b->Play();
  }
  Node* cover = scene().Get(slabs_.empty() ? NodeRef{} : slabs_[0]);
  // With no slab there is no tween to end the run, so it ends here.
  if (!cover) {
    Finish();
    return;
  }
  Scene* s = &scene();
  Ref<WallPaintSpread> self = Scene::RefTo(*this);
  NodeRef slab = slabs_[0];
  Vec3 rest = cover->LocalScale();
  float half = punchTime * 0.5f;
  // The callbacks hold the scene and a reference rather than this, and look the component up
  // again, since it may be gone when a tween completes. Storing the return leg in punch_ lets Stop
  // kill whichever leg is running.
  auto back = [s, self, slab, rest, half] {
    TweenOptions in{.ease = Ease::InOutSine, .onComplete = [s, self] {
                      if (WallPaintSpread* spread = s->Get(self)) spread->Finish();
                    }};
    if (WallPaintSpread* spread = s->Get(self))
      spread->punch_ = Tweens::Of(*s).Scale(slab, rest, half, in);
  };
  punch_ = Tweens::Of(scene()).Scale(slab, rest * punchScale, half,
                                     TweenOptions{.ease = Ease::OutQuad, .onComplete = back});
}

void WallPaintSpread::Finish() {
  Wall* wall = OwnWall();
  MeshRenderer* renderer = wall ? scene().Get(wall->mr) : nullptr;
  // Checked again because the wall may have been unpainted since the spread began; it then keeps
  // its unpainted look.
  if (renderer && wall->colored) {
    ApplyColorProgression(renderer->MaterialInstance(0), 1.0f, wall->StartAlbedo, wall->StartHDR,
                          wall->EndAlbedo, wall->EndHDR);
  }
  Stop();
}

// Leaves the wall's material alone, so a reset wall stays unpainted; Finish sets the painted look
// before calling this.
void WallPaintSpread::Stop() {
  if (!punch_.IsNull()) Tweens::Of(scene()).Kill(punch_);
  punch_ = {};
  HideSlabs();
  phase_ = Phase::Idle;
}

void WallPaintSpread::HideSlabs() {
  for (NodeRef slab : slabs_) {
    if (Node* n = scene().Get(slab); n && n->ActiveSelf()) n->SetActive(false);
  }
}

// Turned off mid-spread, the wall keeps the look the game gave it.
void WallPaintSpread::OnDisable() {
  if (phase_ != Phase::Idle) Finish();
}

}  // namespace ink
