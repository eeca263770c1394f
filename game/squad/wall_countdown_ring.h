// The threat made visible: while the squad (or a solo level's runner) hides behind an
// unpainted wall, a ring of segments above that wall fills as its own countdown runs down,
// and stays full and red once it is spotted there. It only reads that countdown; it keeps no
// clock of its own.
#pragma once

#include <vector>

#include "game/squad/player_squad.h"
#include "game/squad/running_player.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace ink {

class WallCountdownRing : public Component {
  INK_COMPONENT(WallCountdownRing)
 public:
  Ref<PlayerSquad> squad;  // whichever of the two is set
  Ref<RunningPlayer> runner;
  Asset<Mesh> segmentMesh;   // one segment of the ring
  Asset<Mesh> eyeMesh;       // the eye in its middle
  Asset<Material> material;  // unlit; each segment gets its own colour
  int32_t segments = 24;
  float radius = 0.8f;     // world units
  float aboveWall = 1.0f;  // from the wall's top to the ring's centre
  Rgba emptyColor{0.12f, 0.12f, 0.16f, 1.0f};
  Rgba startColor{1.0f, 0.85f, 0.15f, 1.0f};  // the first segments
  Rgba endColor{1.0f, 0.12f, 0.08f, 1.0f};    // the last ones, and all of them once spotted

  void Fields(FieldVisitor& v) override;

  // What the ring shows: the wall it stands over (null: hidden), how much of the countdown
  // there has run out (0..1), and whether the countdown has ended in detection.
  struct Watch {
    Wall* wall = nullptr;
    float fill = 0.0f;
    bool spotted = false;
  };
  // Behind an unpainted wall, counting down or already spotted there.
  static Watch WatchOf(const PlayerSquad& squad);
  static Watch WatchOf(const RunningPlayer& runner);
  // Segments lit for a fill.
  int32_t LitSegments(float fill) const;

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  NodeRef AddPart(NodeRef parent, const Asset<Mesh>& mesh, Vec3 position, Quat rotation, Vec3 scale,
                  Rgba color);
  void Build();
  void Place(Node& ring, const Wall& wall);
  void Paint(float fill, bool spotted);

  NodeRef ring_;  // the shown or hidden holder of every part
  std::vector<NodeRef> segments_;
  NodeRef pupil_;
};

}  // namespace ink
