// The levels a playtest plays: the main scene's lists in the game's order, each level built
// once in the content workspace to count what it asks of a player.
#include <algorithm>

#include "game/enemies/army.h"
#include "game/enemies/army_container.h"
#include "game/flow/level.h"
#include "game/flow/level_manager.h"
#include "game/walls/wall.h"
#include "platform/content/template.h"
#include "tools/content_workspace.h"
#include "tools/playtest.h"

namespace ink::tools {
namespace {

// Counts from the built scene, since walls, stops and armies are references that need resolving. A
// wall that does not resolve is counted as a wall but adds no stops.
LevelMechanics Count(const Scene& scene, const Level& level) {
  LevelMechanics m;
  m.walls = int(level.walls.size());
  for (Ref<Wall> ref : level.walls) {
    const Wall* wall = scene.Get(ref);
    if (!wall) continue;
    m.stops += int(wall->nodes.size());
    for (Ref<WallWayPoint> stop : wall->nodes) {
      const WallWayPoint* wp = scene.Get(stop);
      // A stop counts as an army only when its reference resolves to an ArmyContainer. Enemies are
      // summed over that container's groups: groups of 3 and 5 make one army and 8 enemies.
      const auto* army = wp ? dynamic_cast<const ArmyContainer*>(scene.Get(wp->army)) : nullptr;
      if (!army) continue;
      ++m.armies;
      for (Ref<Army> group : army->army) {
        if (const Army* a = scene.Get(group)) m.enemies += int(a->enemies.size());
      }
    }
  }
  m.ground = int(level.inkFloors.size());
  for (Ref<PlayerUnit> ref : level.units) {
    // Units already active at the start belong to the squad from the outset; only the inactive
    // ones are recruits.
    if (const PlayerUnit* u = scene.Get(ref); u && !u->ActiveAtStart) ++m.recruits;
  }
  m.solo = scene.Get(level.runner) != nullptr;
  return m;
}

// Builds one level in the workspace scene, counts it and destroys the copy again. The Level
// pointer belongs to that copy, so the count has to come before Destroy.
Result<LevelMechanics> Describe(ContentWorkspace& ws, const Asset<Template>& tmpl) {
  Result<TemplateCopy> copy = tmpl->Instantiate(ws.scene(), {});
  if (!copy) return Failure{tmpl->Name() + ": " + copy.Error()};
  Node* root = ws.scene().Get(copy.Value().root);
  const Level* level = root ? root->GetComponent<Level>() : nullptr;
  if (!level) return Failure{tmpl->Name() + ": the root has no Level"};
  LevelMechanics m = Count(ws.scene(), *level);
  ws.scene().Destroy(copy.Value().root);
  return m;
}

// Returns the first manager found in the order of the scene's roots, or null. The scene still owns
// it.
const LevelManager* FindManager(const Scene& scene) {
  for (NodeRef root : scene.Roots()) {
    const Node* n = scene.Get(root);
    if (const LevelManager* m = n ? n->GetComponentInChildren<LevelManager>() : nullptr) return m;
  }
  return nullptr;
}

bool Wanted(const std::string& name, const std::vector<std::string>& only) {
  if (only.empty()) return true;
  return std::any_of(only.begin(), only.end(),
                     [&](const std::string& o) { return o == name || "levels/" + o == name; });
}

}  // namespace

Result<std::vector<PlaytestLevel>> ShippedLevels(const std::string& contentRoot,
                                                 const std::vector<std::string>& only) {
  // The workspace must outlive the loops below: `manager` and its lists live in this scene, beside
  // the level copies that Describe builds and destroys.
  ContentWorkspace ws(contentRoot);
  Result<Asset<Template>> scene = ws.content().LoadTemplate("scene");
  if (!scene) return Failure{"the main scene of " + contentRoot + " did not load"};
  Result<TemplateCopy> copy = scene.Value()->Instantiate(ws.scene(), {});
  if (!copy) return Failure{"the main scene: " + copy.Error()};
  const LevelManager* manager = FindManager(ws.scene());
  if (!manager) return Failure{"the main scene has no LevelManager"};
  std::vector<PlaytestLevel> levels;
  for (bool random : {false, true}) {
    const std::vector<Asset<Template>>& list = random ? manager->randLevels : manager->levels;
    for (size_t i = 0; i < list.size(); ++i) {
      const Asset<Template>& t = list[i];
      // Empty list slots are skipped, but they still take up a place number.
      if (!t || !Wanted(t->Name(), only)) continue;
      Result<LevelMechanics> m = Describe(ws, t);
      if (!m) return Failure{m.Error()};
      // The place comes from the full list, before narrowing, so asking only for the fifth level
      // still reports place 5.
      levels.push_back(
          {.name = t->Name(), .random = random, .place = int(i) + 1, .mechanics = m.Value()});
    }
  }
  // Each requested name must have matched something, so a mistyped level is an error and not a
  // shorter report. Wanted is reused with a single name, so the short and the full form are
  // accepted here as well.
  for (const std::string& o : only) {
    if (std::none_of(levels.begin(), levels.end(),
                     [&](const PlaytestLevel& l) { return Wanted(l.name, {o}); })) {
      return Failure{"no level " + o + " in the main scene's lists"};
    }
  }
  return levels;
}

// Zero counts are left out, and a level with nothing to count gives an empty string.
std::string DescribeMechanics(const LevelMechanics& m) {
  std::string out;
  auto add = [&out](const char* what, int n) {
    if (n == 0) return;
    if (!out.empty()) out += ", ";
    out += std::string(what) + " " + std::to_string(n);
  };
  add("walls", m.walls);
  add("stops", m.stops);
  add("ground", m.ground);
  add("recruits", m.recruits);
  add("armies", m.armies);
  add("enemies", m.enemies);
  if (m.solo) out += out.empty() ? "solo" : ", solo";
  return out;
}

}  // namespace ink::tools
