/*
 * Keeps a wall's paint state and look, and passes level start and restart on to its stops. Init
 * caches the albedo and emission of the level material and the unpainted one, and
 * SetColorProgression blends the renderer's material between them. ChangeState counts curLife down
 * and paints at zero; Reset refills it from lives. Init has to run first, since the later calls
 * blend the colours it cached.
 */
#include "game/walls/wall.h"

#include "game/core/color_wear.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void Wall::Fields(FieldVisitor& v) {
  v("standartMat", standardMat);
  v("mr", mr);
  if (!v.IsReading()) {
    v("lives", lives);
    v("curLife", curLife);
  }
  v("tutorialArrows", tutorialArrows);
  if (!v.IsReading()) v("colored", colored);
  v("nodes", nodes);
  if (!v.IsReading()) {
    v("StartState", StartState);
    v("state", state);
    v("disolveState", dissolveState);
  }
  v("glowPs", glowPs);
  if (!v.IsReading()) {
    v("StartAlbedo", StartAlbedo);
    v("StartHDR", StartHDR);
    v("EndAlbedo", EndAlbedo);
    v("EndHDR", EndHDR);
  }
}

void Wall::Init(const SessionInfo& lvlInfo) {
  lives = 1.0f;
  if (Node* arrows = scene().Get(tutorialArrows)) arrows->SetActive(true);
  dissolveState = lvlInfo.dissolveState;
  state = lvlInfo.colorLevelState.color;
  curLife = lives;
  StartState = lvlInfo.colorLevelState;
  if (MeshRenderer* renderer = scene().Get(mr)) renderer->SetSharedMaterial(0, standardMat);
  StartAlbedo = MainColorOf(dissolveState.colorMat);
  StartHDR = EmissionOf(dissolveState.colorMat);
  EndAlbedo = MainColorOf(standardMat);
  EndHDR = EmissionOf(standardMat);
  int32_t count = int32_t(nodes.size());
  for (int32_t i = 0; i < count; ++i) {
    // A stop that is not found still takes up its index and still counts for isSingle: in a list
    // of two with one missing, the other is not single.
    if (WallWayPoint* stop = scene().Get(nodes[size_t(i)]))
      stop->Init(i, count == 1, lvlInfo, Scene::RefTo(*this));
  }
}

void Wall::ChangeState(const ColorInfo& info) {
  // The exact comparison relies on lives being a whole number, so that steps of one land on 0.
  if (curLife == 0.0f) return;
  if (curLife > 0.0f) curLife -= 1.0f;
  float progress = 1.0f;
  if (curLife != 0.0f) {
    // With lives at 4, the first hit leaves 3 and gives 0.25. With the 1 that Init sets, the first
    // hit skips this branch and paints at progress 1.
    progress = 1.0f - curLife / lives;
  } else {
    colored = true;
    if (ParticleEmitter* glow = scene().Get(glowPs)) {
      glow->SetStartColor(info.dissolveColor);
      glow->Play();
    }
    if (Node* arrows = scene().Get(tutorialArrows)) arrows->SetActive(false);
    state = info.color;
  }
  SetColorProgression(progress);
}

void Wall::SetColorProgression(float t) {
  MeshRenderer* renderer = scene().Get(mr);
  if (!renderer) return;
  ApplyColorProgression(renderer->MaterialInstance(0), t, StartAlbedo, StartHDR, EndAlbedo, EndHDR);
}

void Wall::SetStandardColor(const ColorInfo& /*info*/) {
  SetColorProgression(0.0f);
}

void Wall::Reset() {
  if (Node* arrows = scene().Get(tutorialArrows)) arrows->SetActive(true);
  colored = false;
  state = StartState.color;
  for (Ref<WallWayPoint> stop : nodes) {
    if (WallWayPoint* s = scene().Get(stop)) s->Reset();
  }
  curLife = lives;
  SetColorProgression(0.0f);
}

}  // namespace ink
