/*
 * Prepares hidden blobs on the soldier's bones once, in Awake, then only recolours, shows and
 * hides them. LateUpdate compares the soldier's isDead with painted_ and acts when they differ, so
 * one fall paints once and one revival washes once. The soldier itself needs no call into this
 * code.
 */
#include "game/enemies/enemy_paint_marks.h"

#include "game/camera/camera_kick.h"
#include "game/core/color_wear.h"
#include "platform/content/fields.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {

void PaintMark::Fields(FieldVisitor& v) {
  v("bone", bone);
  v("position", position);
  v("scale", scale);
}

void EnemyPaintMarks::Fields(FieldVisitor& v) {
  v("mesh", mesh);
  v("material", material);
  v("marks", marks);
  v("kickCamera", kickCamera);
  if (!v.IsReading()) v("painted", painted_);
}

void EnemyPaintMarks::Awake() {
  Scene& s = scene();
  for (const PaintMark& mark : marks) {
    Node* bone = s.Get(mark.bone);
    // A mark without its bone gets no blob, so blobs_ can be shorter than marks and their indices
    // need not match.
    if (!bone) continue;
    NodeRef blob = s.CreateNode("PaintMark", mark.bone);
    Node* n = s.Get(blob);
    n->SetLayer(bone->Layer());
    n->SetLocalPosition(mark.position);
    n->SetLocalScale(mark.scale);
    s.AddComponent<MeshRenderer>(blob, [&](MeshRenderer& r) {
      r.mesh = mesh;
      r.materials = {material};
    });
    n->SetActive(false);
    blobs_.push_back(blob);
  }
}

// The soldier goes down only to a ball, so its fall is the moment of the hit.
void EnemyPaintMarks::LateUpdate() {
  const Enemy* enemy = node().GetComponent<Enemy>();
  if (!enemy) return;
  if (enemy->isDead && !painted_) Paint(*enemy);
  if (!enemy->isDead && painted_) Wash();
}

void EnemyPaintMarks::Paint(const Enemy& enemy) {
  painted_ = true;
  // Read at the hit, since Enemy::Init replaces levelColorInfo at each level start.
  Rgba color = MainColorOf(enemy.levelColorInfo.colorMat);
  Rgba glow = EmissionOf(enemy.levelColorInfo.colorMat);
  for (NodeRef blob : blobs_) {
    Node* n = scene().Get(blob);
    MeshRenderer* r = n ? n->GetComponent<MeshRenderer>() : nullptr;
    if (!r) continue;
    r->MaterialInstance(0).color = color;
    r->MaterialInstance(0).emissionColor = glow;
    n->SetActive(true);
  }
  if (!kickCamera) return;
  if (CameraKick* kick = CameraKick::OfMainCamera(scene())) {
    // Points from the kick's node to the soldier, at full length: from (0, 2, 0) to (0, 2, 9) it
    // is (0, 0, 9).
    kick->Kick(node().Position() - kick->node().Position());
  }
}

void EnemyPaintMarks::Wash() {
  painted_ = false;
  for (NodeRef blob : blobs_) {
    if (Node* n = scene().Get(blob)) n->SetActive(false);
  }
}

}  // namespace ink
