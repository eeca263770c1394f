/*
 * Connects a running session to the developer overlay: it supplies the callbacks the overlay uses
 * to control the game, and three world views that show paint coverage, route stops and wall state.
 * AttachDevOverlay is the entry point; it builds the hooks, attaches the overlay and then
 * registers the draw functions as named views. The views only read the scene, while the hooks can
 * restart or start a level and switch the bot. Both look the LevelManager up again when they run
 * instead of keeping a pointer, and do without it when none is found.
 */
#include "app/dev_overlay_setup.h"

#include <cstdio>
#include <string>

#include "app/session.h"
#include "game/flow/level_manager.h"
#include "platform/devtools/dev_overlay.h"
#include "platform/devtools/world_draw.h"
#include "platform/scene/node.h"

namespace ink {
namespace {

// The fourth value is opacity: painted cells are filled at 0.35 and bare ones at 0.16, so paint
// stands out while the ground stays visible through both.
const Rgba kPainted{0.2f, 0.9f, 0.3f, 0.35f};
const Rgba kBare{1.0f, 0.25f, 0.2f, 0.16f};
const Rgba kStop{1.0f, 1.0f, 0.3f, 1.0f};

// Searches the root nodes in order and returns the first match, or null; callers must check, since
// a scene may hold no manager.
LevelManager* FindManager(Scene& scene) {
  for (NodeRef root : scene.Roots()) {
    if (Node* n = scene.Get(root)) {
      if (LevelManager* found = n->GetComponentInChildren<LevelManager>()) return found;
    }
  }
  return nullptr;
}

// Every cell of the ground's grid, painted or bare, at the height of the grid's start.
void DrawPaintGrid(WorldDraw& draw) {
  LevelManager* manager = FindManager(draw.scene());
  const BallPainter* painter = manager ? draw.scene().Get(manager->painter) : nullptr;
  if (!painter || painter->CellCountX() == 0) return;
  const Node* start = draw.scene().Get(painter->StartBound);
  // Lifted 0.03 above the start node's height so the fill does not coincide with ground at that
  // level; without a start node the base height is 0.
  const float y = (start ? start->Position().y : 0.0f) + 0.03f;
  const Vec2 origin = painter->GridOrigin();
  const float size = painter->cellSize, inset = size * 0.06f;
  for (int x = 0; x < painter->CellCountX(); ++x) {
    for (int z = 0; z < painter->CellCountZ(); ++z) {
      // The inset leaves a gap between neighbouring cells. With size 0.5 and origin 0, the inset
      // is 0.03 and column 2 spans 1.03 to 1.47. The origin is a Vec2, so its y holds the world z.
      const float x0 = origin.x + float(x) * size + inset, x1 = x0 + size - 2.0f * inset;
      const float z0 = origin.y + float(z) * size + inset, z1 = z0 + size - 2.0f * inset;
      const Vec3 cell[] = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
      draw.Fill(cell, painter->GroundMatrix[size_t(x)][size_t(z)] ? kPainted : kBare);
    }
  }
}

// The route: each wall's stops joined in order, with their indices and waits.
void DrawWaypoints(WorldDraw& draw) {
  LevelManager* manager = FindManager(draw.scene());
  const Level* level = manager ? draw.scene().Get(manager->curLevel) : nullptr;
  if (!level) return;
  for (Ref<Wall> ref : level->walls) {
    const Wall* wall = draw.scene().Get(ref);
    if (!wall) continue;
    Vec3 previous{0.0f};
    for (size_t i = 0; i < wall->nodes.size(); ++i) {
      const WallWayPoint* stop = draw.scene().Get(wall->nodes[i]);
      if (!stop) continue;
      Vec3 at = stop->node().Position();
      if (i > 0) draw.Line(previous, at, {1.0f, 1.0f, 0.3f, 0.6f}, 1.5f);
      previous = at;
      draw.Point(at, 4.0f, kStop);
      char label[48];
      // A stop with index 2 reads "#2 wait 1.5s" for a delay of 1.5, or just "#2" for none; the
      // shorter format ignores the extra argument, which printf allows.
      std::snprintf(label, sizeof label, stop->timedelayTime > 0.0f ? "#%d wait %.1fs" : "#%d",
                    stop->index, double(stop->timedelayTime));
      draw.Text(at, label, kStop);
    }
  }
}

// Each wall painted or not, and at the wall the squad hides behind, the seconds left before
// it is seen.
void DrawWalls(WorldDraw& draw) {
  Scene& scene = draw.scene();
  LevelManager* manager = FindManager(scene);
  const Level* level = manager ? scene.Get(manager->curLevel) : nullptr;
  if (!level) return;
  const PlayerSquad* squad = scene.Get(manager->player);
  for (Ref<Wall> ref : level->walls) {
    const Wall* wall = scene.Get(ref);
    if (!wall) continue;
    const MeshRenderer* shape = scene.Get(wall->mr);
    Vec3 at = (shape ? shape->node() : wall->node()).Position() + Vec3(0.0f, 1.5f, 0.0f);
    std::string text = wall->colored ? "painted" : "unpainted";
    // The countdown belongs to one wall at most: the squad's current one, while its check is
    // running and the wall is still unpainted. Without a squad, walls show only their paint state.
    bool counting = squad && squad->isWallChecking && squad->curWall == ref && !wall->colored;
    if (counting) {
      char left[32];
      std::snprintf(left, sizeof left, ": seen in %.1fs", double(squad->curDetectTime));
      text += left;
    }
    draw.Text(at, text,
              wall->colored ? Rgba{0.4f, 1.0f, 0.5f, 1.0f}
              : counting    ? Rgba{1.0f, 0.35f, 0.3f, 1.0f}
                            : Rgba{1.0f, 0.8f, 0.6f, 1.0f});
  }
}

// The callbacks capture the session and its scene by reference, so both must outlive the hooks.
// With no manager, currentLevel reports -1 and the level commands do nothing.
OverlayHooks GameHooks(Session& session) {
  Scene& scene = session.scene();
  OverlayHooks hooks;
  hooks.restartLevel = [&scene] {
    if (LevelManager* m = FindManager(scene)) m->RestartLevel();
  };
  hooks.startLevel = [&scene](int level) {
    if (LevelManager* m = FindManager(scene)) m->DebugStartLevel(level);
  };
  hooks.currentLevel = [&scene] {
    LevelManager* m = FindManager(scene);
    return m ? int(m->currentLevelCount) : -1;
  };
  hooks.botOn = [&session] { return session.bot() != nullptr; };
  hooks.setBot = [&session](bool on) { session.SetBot(on); };
  hooks.assets = &session.content().assets();
  return hooks;
}

}  // namespace

Result<DevOverlay*> AttachDevOverlay(Session& session, Graphics& graphics, SDL_Window* window) {
  Result<DevOverlay*> attached =
      DevOverlay::Attach(session.scene(), graphics, window, GameHooks(session));
  // A failed attach goes back to the caller with its error before any view is registered.
  if (!attached) return attached;
  DevOverlay& overlay = *attached.Value();
  overlay.AddView("paint grid", false, DrawPaintGrid);
  overlay.AddView("waypoints", false, DrawWaypoints);
  overlay.AddView("walls", false, DrawWalls);
  // Runs after the AddView calls, so the names listed can refer to the views just added.
  for (const char* name : kOverlayViewsOn) overlay.SetViewOn(name, true);
  return &overlay;
}

}  // namespace ink
