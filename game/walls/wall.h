// A cover wall: a paintable obstacle with its stops in route order. It starts in a colour
// other than the level's and one paint-ball hit turns it into the level colour; only then
// does it hide the squad. Its renderer's node carries the collider and the tag "Wall", and
// is the key under which the wall's hits are reported.
#pragma once

#include <vector>

#include "game/core/session_info.h"
#include "game/walls/wall_way_point.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/scene/component.h"

namespace ink {

class Wall : public Component {
  INK_COMPONENT(Wall)
 public:
  Asset<Material> standardMat;  // the unpainted look
  Ref<MeshRenderer> mr;
  float lives = 1.0f;  // hits needed to paint it; Init makes it 1
  float curLife = 1.0f;
  NodeRef tutorialArrows;  // shown while unpainted
  bool colored = false;
  std::vector<Ref<WallWayPoint>> nodes;  // the stops, in route order
  ColorInfo StartState;                  // the starting palette entry
  ColorState state = ColorState::NONE;   // the colour it shows now
  ColorInfo dissolveState;               // the level colour
  Ref<ParticleEmitter> glowPs;
  Rgba StartAlbedo;  // progress 1: painted
  Rgba StartHDR;
  Rgba EndAlbedo;  // progress 0: unpainted
  Rgba EndHDR;

  void Fields(FieldVisitor& v) override;

  // At level start: the starting colour (colorLevelState) and the level colour (dissolveState).
  void Init(const SessionInfo& lvlInfo);
  // Unpainted again in its starting colour, for a restart.
  void Reset();
  // One paint hit in the level colour; a painted wall ignores it.
  void ChangeState(const ColorInfo& info);
  void SetColorProgression(float t);
  // The unpainted look; the argument is not needed.
  void SetStandardColor(const ColorInfo& info);
};

}  // namespace ink
