/*
 * Polls the squad or runner each late update, turns its state into a Watch, and from that hides
 * the ring or places and repaints it. The nodes are made once, on the first wall worth showing,
 * and from then on are toggled and recoloured; segments_ and pupil_ keep the handles Paint needs.
 * Since the ring is a root node and no child of this component's node, OnDestroy has to remove it.
 */
#include "game/squad/wall_countdown_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/content/fields.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

namespace {

void Recolor(Scene& scene, NodeRef node, Rgba color) {
  Node* n = scene.Get(node);
  MeshRenderer* renderer = n ? n->GetComponent<MeshRenderer>() : nullptr;
  if (!renderer) return;
  Material& m = renderer->MaterialInstance(0);
  m.color = color;
  m.emissionColor = color;
}

float CountdownFill(float left, float total) {
  // Without a positive total the ring counts as full, which avoids dividing by zero; otherwise 0.5
  // seconds left of 2 gives 0.75.
  if (!(total > 0.0f)) return 1.0f;
  return std::clamp(1.0f - left / total, 0.0f, 1.0f);
}

}  // namespace

void WallCountdownRing::Fields(FieldVisitor& v) {
  v("squad", squad);
  v("runner", runner);
  v("segmentMesh", segmentMesh);
  v("eyeMesh", eyeMesh);
  v("material", material);
  v("segments", segments, FieldRange{1, 128});
  v("radius", radius, FieldRange{0, 100});
  v("aboveWall", aboveWall, FieldRange{-100, 100});
  v("emptyColor", emptyColor);
  v("startColor", startColor);
  v("endColor", endColor);
}

WallCountdownRing::Watch WallCountdownRing::WatchOf(const PlayerSquad& s) {
  Wall* wall = s.scene().Get(s.curWall);
  if (!wall || wall->colored) return {};
  bool hiding = s.squadState == UnitState::MovingWall || s.squadState == UnitState::StayWall;
  bool spotted = s.squadState == UnitState::Detected;
  // Detection shows the ring whatever the listening and checking flags say; hiding alone needs
  // both of them set.
  if (!spotted && !(hiding && s.isListening && s.isWallChecking)) return {};
  return {wall, spotted ? 1.0f : CountdownFill(s.curDetectTime, s.detectTime), spotted};
}

// The runner runs on once spotted, its countdown left at or below 0 until its next wall.
WallCountdownRing::Watch WallCountdownRing::WatchOf(const RunningPlayer& r) {
  Wall* wall = r.scene().Get(r.curWall);
  if (!wall || wall->colored) return {};
  // CheckCamouflage clears isChecking when it reports, so detection is read from the spent
  // countdown; the flags alone would hide the ring at that moment.
  bool spotted = r.curDetectTime <= 0.0f;
  if (!spotted && !(r.isListening && r.isChecking)) return {};
  return {wall, spotted ? 1.0f : CountdownFill(r.curDetectTime, r.detectTime), spotted};
}

int32_t WallCountdownRing::LitSegments(float fill) const {
  // The small subtraction absorbs float error: at 24 segments a fill of 0.5 lights 12, even if the
  // product lands a hair above 12, while 0.01 already lights 1.
  return std::clamp(int32_t(std::ceil(fill * float(segments) - 1e-3f)), 0, segments);
}

NodeRef WallCountdownRing::AddPart(NodeRef parent, const Asset<Mesh>& mesh, Vec3 position,
                                   Quat rotation, Vec3 scale, Rgba color) {
  Scene& s = scene();
  NodeRef part = s.CreateNode("RingPart", parent);
  Node* n = s.Get(part);
  n->SetLocalPosition(position);
  n->SetLocalRotation(rotation);
  n->SetLocalScale(scale);
  n->SetLayer(node().Layer());
  s.AddComponent<MeshRenderer>(part, [&](MeshRenderer& r) {
    r.mesh = mesh;
    r.materials = {material};
  });
  // Recolor does nothing without a renderer, so it has to follow AddComponent.
  Recolor(s, part, color);
  return part;
}

// The ring lies in its holder's x-y plane, its first segment at the top, filling clockwise
// as the camera sees it. Built on first use, as a root of its own, so the scene as loaded is
// the same with or without it.
void WallCountdownRing::Build() {
  Scene& s = scene();
  ring_ = s.CreateNode("WallCountdown");
  s.Get(ring_)->SetLayer(node().Layer());
  // Each segment fills 72% of its share of the circle, given a mesh one unit long: radius 0.8 and
  // 24 segments give about 0.15.
  float segmentLength = 2.0f * std::numbers::pi_v<float> * radius / float(segments) * 0.72f;
  for (int32_t i = 0; i < segments; ++i) {
    // The half step puts the first of 24 centres 7.5 degrees past the top and the next at 22.5.
    float angle = 2.0f * std::numbers::pi_v<float> * (float(i) + 0.5f) / float(segments);
    Vec3 at{std::sin(angle) * radius, std::cos(angle) * radius, 0.0f};
    Quat turn = glm::angleAxis(-angle, Vec3(0.0f, 0.0f, 1.0f));
    segments_.push_back(AddPart(ring_, segmentMesh, at, turn,
                                Vec3(segmentLength, radius * 0.28f, 0.05f), emptyColor));
  }
  Vec3 eye{radius * 0.95f, radius * 0.55f, 0.04f};
  AddPart(ring_, eyeMesh, Vec3(0.0f), kQuatIdentity, eye, Rgba{1.0f, 1.0f, 1.0f, 1.0f});
  pupil_ = AddPart(ring_, eyeMesh, Vec3(0.0f, 0.0f, -0.03f), kQuatIdentity,
                   Vec3(radius * 0.4f, radius * 0.4f, 0.04f), emptyColor);
  s.Get(ring_)->SetActive(false);
}

void WallCountdownRing::OnDestroy() {
  if (scene().Get(ring_)) scene().Destroy(ring_);
}

void WallCountdownRing::LateUpdate() {
  Watch watch;
  if (const PlayerSquad* s = scene().Get(squad)) watch = WatchOf(*s);
  // The runner overrides the squad when both resolve, even if its own Watch is empty.
  if (const RunningPlayer* r = scene().Get(runner)) watch = WatchOf(*r);
  if (ring_.IsNull() && watch.wall) Build();
  Node* ring = scene().Get(ring_);
  if (!ring) return;
  bool shown = watch.wall != nullptr;
  if (ring->ActiveSelf() != shown) ring->SetActive(shown);
  if (!shown) return;
  Place(*ring, *watch.wall);
  Paint(watch.fill, watch.spotted);
}

// Over the middle of the wall's mesh, turned to the camera so the ring reads as a dial.
void WallCountdownRing::Place(Node& ring, const Wall& wall) {
  Scene& s = scene();
  const MeshRenderer* renderer = s.Get(wall.mr);
  const Node* mesh = renderer ? &renderer->node() : nullptr;
  const Node* at = mesh ? mesh : &wall.node();
  // Half the y scale is half the height for a mesh one unit tall: scale 3 and aboveWall 1 put the
  // ring 2.5 above the mesh's position.
  float top = mesh ? mesh->LossyScale().y * 0.5f : 0.0f;
  ring.SetPosition(at->Position() + Vec3(0.0f, top + aboveWall, 0.0f));
  if (Camera* camera = Camera::Main(s)) ring.SetRotation(camera->node().Rotation());
}

void WallCountdownRing::Paint(float fill, bool spotted) {
  Scene& s = scene();
  int32_t lit = spotted ? segments : LitSegments(fill);
  for (int32_t i = 0; i < int32_t(segments_.size()); ++i) {
    // Dividing by segments - 1 gives the last segment exactly endColor; a lone segment takes it
    // directly, as the division would be by zero.
    float t = segments > 1 ? float(i) / float(segments - 1) : 1.0f;
    Rgba color = i < lit ? (spotted ? endColor : Lerp(startColor, endColor, t)) : emptyColor;
    Recolor(s, segments_[size_t(i)], color);
  }
  Recolor(s, pupil_, spotted ? endColor : Lerp(emptyColor, endColor, fill));
}

}  // namespace ink
