/*
 * Builds the main scene and the requested levels in one workspace and gathers, a line each,
 * whatever is missing or inconsistent in them. Validate hands the level names to a Checker, whose
 * Run takes the main scene first, because that fills the state the level checks compare with: the
 * scene's node names, its LevelManager and its PlayerSquad. Each level is then built into the same
 * scene beside the main one, examined and destroyed. A finding does not end the run; a check that
 * cannot go on returns early and leaves its lines in the shared problem list.
 */
#include "tools/level_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "game/flow/level.h"
#include "game/flow/level_manager.h"
#include "game/squad/player_squad.h"
#include "game/walls/wall.h"
#include "platform/content/file_access.h"
#include "platform/content/template.h"
#include "tools/content_workspace.h"
#include "tools/level_names.h"

namespace ink::tools {
namespace {

// The keys LevelManager.infoCollection must hold, these five and no others; CheckPalette tests
// both directions.
constexpr ColorState kPalette[] = {ColorState::GREEN, ColorState::BLUE, ColorState::YELLOW,
                                   ColorState::PINK, ColorState::ORANGE};

// A load error is one message per line; the report keeps one problem per line.
void AddLines(std::vector<std::string>& out, const std::string& text) {
  // Empty lines are dropped, so a text that ends in a line break, or an empty one, adds no blank
  // problem.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
}

// Handles as map keys, by slot and then generation.
struct RefLess {
  template <class R>
  bool operator()(const R& a, const R& b) const {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
  }
};

// Every node of the tree under `root`, root included, by name: where each name is found.
void NodesByName(const Scene& scene, NodeRef root,
                 std::map<std::string, std::vector<std::string>>& out) {
  // Paths are appended, so a name used by two nodes ends with two paths; CheckNameUses reads more
  // than one path as an ambiguous name. A reference that resolves to nothing adds nothing.
  const Node* node = scene.Get(root);
  if (!node) return;
  out[node->Name()].push_back(PathOf(scene, root));
  for (NodeRef child : node->Children()) NodesByName(scene, child, out);
}

std::string QuotedList(const std::vector<std::string>& paths) {
  std::string text;
  // The separator depends on the position: three paths read as a, b and c, two as a and b, since
  // the last index takes " and ".
  for (size_t i = 0; i < paths.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + QuoteForMessage(paths[i], 200);
  }
  return text;
}

// Callers here test the result for empty and then take its front, so with several managers or
// squads the first one found is used.
template <class T>
std::vector<T*> AllInScene(const Scene& scene) {
  std::vector<T*> found;
  for (NodeRef root : scene.Roots()) {
    if (const Node* node = scene.Get(root)) node->GetComponentsInChildren(found, true);
  }
  return found;
}

class Checker {
 public:
  explicit Checker(const std::string& root) : ws_(root) {}

  std::vector<std::string> Run(const std::vector<std::string>& levels) {
    CheckScene();
    for (const std::string& level : levels) CheckLevel(level);
    return std::move(problems_);
  }

 private:
  Scene& scene() { return ws_.scene(); }

  void Problem(std::string line) { problems_.push_back(std::move(line)); }

  // A copy of the template; what did not resolve in it, or why nothing was built, is a
  // problem.
  NodeRef Build(const Template& tmpl) {
    // An instantiation can succeed and still report references that did not resolve, so problems
    // are read in either case. A null result means no tree was built, and the callers stop there.
    Result<TemplateCopy> copy = tmpl.Instantiate(scene(), {});
    AddLines(problems_, Problems(copy));
    return copy ? copy.Value().root : NodeRef{};
  }

  // The early returns leave manager_ and squad_ null; the level checks test for that and skip what
  // they cannot compare.
  void CheckScene() {
    Result<Asset<Template>> loaded = ws_.content().LoadTemplate("scene");
    if (!loaded) {
      AddLines(problems_, loaded.Error());
      return;
    }
    sceneFile_ = loaded.Value()->File();
    damaged_ = loaded.Value()->Damaged();
    for (const std::string& line : damaged_) Problem(line);
    NodeRef root = Build(*loaded.Value());
    if (root.IsNull()) return;
    // Taken before any level is built, so the map holds nodes of the main scene and no level's.
    NodesByName(scene(), root, sceneNames_);

    std::vector<LevelManager*> managers = AllInScene<LevelManager>(scene());
    if (managers.empty()) {
      Problem(sceneFile_ + ": no LevelManager in the scene");
      return;
    }
    manager_ = managers.front();
    CheckPalette(*manager_);
    CheckLevelLists(*manager_);

    // The squad the manager refers to is preferred; only without one is the scene searched, and a
    // problem is noted when that finds none either.
    squad_ = scene().Get(manager_->player);
    if (!squad_) {
      std::vector<PlayerSquad*> squads = AllInScene<PlayerSquad>(scene());
      if (!squads.empty()) squad_ = squads.front();
    }
    if (!squad_) Problem(sceneFile_ + ": no PlayerSquad in the scene");
  }

  std::string At(const Component* c, const std::string& file) {
    return file + ": node " + NodeOf(scene(), c) + ": ";
  }

  void CheckPalette(const LevelManager& m) {
    std::string at = At(&m, sceneFile_) + "LevelManager.infoCollection";
    for (ColorState key : kPalette) {
      std::string name(NameOf(key));
      auto it = m.infoCollection.find(key);
      if (it == m.infoCollection.end()) {
        Problem(at + ": no entry for " + name);
        continue;
      }
      const ColorInfo& info = it->second;
      if (info.color != key) {
        Problem(at + "." + name + ".color: is " + std::string(NameOf(info.color)) + ", expected " +
                name);
      }
      const std::pair<const char*, bool> materials[] = {
          {"colorMat", bool(info.colorMat)},
          {"groundMaterial", bool(info.groundMaterial)},
          {"fogMaterial", bool(info.fogMaterial)},
          {"WindowsfogMaterial", bool(info.WindowsfogMaterial)}};
      for (auto [field, set] : materials) {
        if (!set) Problem(at + "." + name + "." + field + ": unset");
      }
    }
    // The random level colour is drawn from 0 .. size - 1, so any other key skews the draw.
    for (const auto& [key, info] : m.infoCollection) {
      if (std::find(std::begin(kPalette), std::end(kPalette), key) == std::end(kPalette)) {
        Problem(at + ": " + std::string(NameOf(key)) + " is not a palette colour");
      }
    }
  }

  void CheckLevelLists(const LevelManager& m) {
    std::string at = At(&m, sceneFile_) + "LevelManager.";
    // The game starts without a damaged level and skips it; here it is a problem, said once.
    auto damaged = [&](const std::string& element) {
      return std::any_of(damaged_.begin(), damaged_.end(),
                         [&](const std::string& d) { return d.find(element) != d.npos; });
    };
    // An empty element may already stand among the damaged lines; searching them for
    // "LevelManager.levels[3]: " keeps it from being reported a second time as unset. The closing
    // bracket keeps index 1 from matching index 10.
    auto unset = [&](const char* field, const std::vector<Asset<Template>>& list) {
      for (size_t i = 0; i < list.size(); ++i) {
        std::string element = "LevelManager." + std::string(field) + "[" + std::to_string(i) + "]";
        if (!list[i] && !damaged(element + ": "))
          Problem(at + field + "[" + std::to_string(i) + "]: unset");
      }
    };
    unset("levels", m.levels);
    unset("randLevels", m.randLevels);
    if (m.randLevels.size() < 2) {
      Problem(at + "randLevels: holds " + std::to_string(m.randLevels.size()) +
              " level(s); the random levels need at least two, so that one in a row can differ");
    }
  }

  void CheckLevel(const std::string& level) {
    Result<std::string> path = ContentPath(ws_.content().Root(), LevelName(level), ".json");
    if (!path) {
      Problem("level " + QuoteForMessage(level) + ": " + path.Error());
      return;
    }
    Result<Asset<Template>> loaded = ws_.content().LoadTemplate(LevelName(level));
    if (!loaded) {
      AddLines(problems_, loaded.Error());
      return;
    }
    const std::string& file = loaded.Value()->File();
    NodeRef root = Build(*loaded.Value());
    if (root.IsNull()) return;
    Node& rootNode = *scene().Get(root);
    CheckNameUses(level, file, root);
    if (Level* l = rootNode.GetComponent<Level>()) {
      CheckLevelFields(*l, level, file);
    } else {
      Problem(file + ": node " + QuoteForMessage(rootNode.Name(), 200) +
              ": no Level component on the root");
    }
    // The copy is taken out before the next level is built; left in place, its nodes would share
    // the scene in which the next level's "@name" references are looked up.
    scene().Destroy(root);
  }

  // An "@name" is looked up in the whole scene, the first node of that name wins: it must
  // name one node of the main scene, and none of the level's own may share the name. (One
  // that names nothing is reported with the load.)
  void CheckNameUses(const std::string& level, const std::string& file, NodeRef root) {
    std::vector<NameUse> uses = NameUses(ws_.content().Root(), LevelName(level));
    if (uses.empty()) return;
    std::map<std::string, std::vector<std::string>> own;
    NodesByName(scene(), root, own);
    for (const NameUse& use : uses) {
      const std::string at = file + ": node " + QuoteForMessage(use.node, 200) + ": " +
                             QuoteForMessage("@" + use.name) + " ";
      auto main = sceneNames_.find(use.name);
      // This test and the next are separate, so one use can give two lines: "@Gate" with two Gate
      // nodes in the main scene and one in the level is reported both ways.
      if (main != sceneNames_.end() && main->second.size() > 1) {
        Problem(at + "names " + std::to_string(main->second.size()) + " nodes of the main scene, " +
                QuotedList(main->second) + "; it takes whichever comes first");
      }
      if (auto mine = own.find(use.name); mine != own.end()) {
        Problem(at + "is also the name of the level's own " + QuotedList(mine->second) +
                "; the main scene's node must be the only one");
      }
    }
  }

  void CheckLevelFields(Level& l, const std::string& level, const std::string& file) {
    const std::string at = At(&l, file) + "Level.";
    if (l.playerStartPose.IsNull()) Problem(at + "playerStartPose: unset");
    if (l.FinishPoint.IsNull()) Problem(at + "FinishPoint: unset");
    if (l.surface.IsNull()) Problem(at + "surface: unset");
    // The data asset must carry the level's own name: a level 12 that refers to asset:11 is
    // reported.
    if (!l.data) {
      Problem(at + "data: unset, expected asset:" + level);
    } else if (std::string_view name = ws_.content().assets().NameOf(l.data.get()); name != level) {
      Problem(at + "data: names asset:" + std::string(name) +
              ", not this level's own asset:" + level);
    }
    // CheckWalls needs the list as the file has it, so it runs before CheckCollected, which
    // refills the lists from the tree. The unit counts taken after that are therefore those of the
    // collected list.
    CheckWalls(l, file);
    CheckCollected(l, file);
    // A runner marks a solo level, in which the squad has no part. Otherwise every unit needs a
    // slot: 12 units against 10 unitPoses is a problem, 10 against 10 is not.
    if (!l.runner.IsNull()) {
      CheckRunner(l, file);
    } else if (squad_ && squad_->unitPoses.size() < l.units.size()) {
      Problem(at + "units: " + std::to_string(l.units.size()) + " units, but the squad " +
              NodeOf(scene(), squad_) + " has only " + std::to_string(squad_->unitPoses.size()) +
              " slots (PlayerSquad.unitPoses in " + sceneFile_ + ")");
    }
    if (manager_ && !manager_->infoCollection.contains(l.LevelState)) {
      Problem(at + "LevelState: " + std::string(NameOf(l.LevelState)) +
              " is not in the palette (LevelManager.infoCollection in " + sceneFile_ + ")");
    }
  }

  // A solo level: its runner must see the ground, and nobody is there to be joined.
  void CheckRunner(const Level& l, const std::string& file) {
    const std::string at = At(&l, file) + "Level.";
    const RunningPlayer* runner = scene().Get(l.runner);
    if (!runner) return;  // a reference that did not resolve is reported with the load
    const std::string runnerAt = At(runner, file) + "RunningPlayer.";
    if (runner->painter.IsNull()) {
      Problem(runnerAt + "painter: unset (the scene's ground painter is \"@Painter\")");
    }
    if (runner->DangerIndicator.IsNull()) Problem(runnerAt + "DangerIndicator: unset");
    if (!l.units.empty()) {
      Problem(at + "units: " + std::to_string(l.units.size()) +
              " unit(s) on a solo level, which has no squad for them to join");
    }
  }

  void CheckWalls(const Level& l, const std::string& file) {
    const std::string at = At(&l, file) + "Level.walls";
    for (size_t i = 0; i < l.walls.size(); ++i) {
      const Wall* wall = scene().Get(l.walls[i]);
      if (!wall) {
        Problem(at + "[" + std::to_string(i) + "]: unset");
        continue;
      }
      std::string wallAt = At(wall, file) + "Wall.nodes";
      if (wall->nodes.empty()) Problem(wallAt + ": the wall has no waypoint");
      for (size_t k = 0; k < wall->nodes.size(); ++k) {
        if (wall->nodes[k].IsNull()) Problem(wallAt + "[" + std::to_string(k) + "]: unset");
      }
    }
    Level::Comp comp{&scene()};
    // Neighbours are compared in pairs, which is enough to notice a list out of order; a list of
    // fewer than two walls skips the loop. Walls at z 10, 30, 20 give one line, naming [1] at z 30
    // before [2] at z 20.
    for (size_t i = 1; i < l.walls.size(); ++i) {
      if (comp.Compare(l.walls[i - 1], l.walls[i]) <= 0) continue;
      const Wall* a = scene().Get(l.walls[i - 1]);
      const Wall* b = scene().Get(l.walls[i]);
      if (!a || !b) continue;  // reported as unset above
      Problem(at + ": not in route order: [" + std::to_string(i - 1) + "] " + NodeOf(scene(), a) +
              " at z " + NumberForMessage(a->node().Position().z) + " comes before [" +
              std::to_string(i) + "] " + NodeOf(scene(), b) + " at z " +
              NumberForMessage(b->node().Position().z) + "; the route runs along increasing z");
    }
  }

  // The lists against what the collecting operations find in the tree. This copy of the
  // level is thrown away afterwards, so running them on it is harmless.
  void CheckCollected(Level& l, const std::string& file) {
    // Copies, since the Collect calls below overwrite the members; references would compare the
    // new lists with themselves.
    auto walls = l.walls;
    auto floors = l.inkFloors;
    auto units = l.units;
    l.CollectAllWalls();
    l.CollectAllFloors();
    l.CollectUnits();
    Compare(l, file, "walls", walls, l.walls);
    Compare(l, file, "inkFloors", floors, l.inkFloors);
    Compare(l, file, "units", units, l.units);
  }

  // Finds three kinds of difference by counting: with A, A, C listed and A, B found, B is missed,
  // A is listed 2 times, and C is listed without being on an active node. The order of the two
  // lists plays no part.
  template <class T>
  void Compare(const Level& l, const std::string& file, const char* field,
               const std::vector<Ref<T>>& listed, const std::vector<Ref<T>>& found) {
    const std::string at = At(&l, file) + "Level." + field + ": ";
    std::map<ComponentRef, int, RefLess> count;
    for (Ref<T> r : listed) {
      if (!r.IsNull()) ++count[r.Untyped()];
    }
    for (Ref<T> r : found) {
      const Component* c = scene().GetComponent(r.Untyped());
      // Indexing adds an entry of 0 for a component that is not listed; the n > 0 test in the last
      // loop keeps such entries out of the report.
      if (count[r.Untyped()] == 0) {
        Problem(at + "misses " + NodeOf(scene(), c) + " (run inkcontent collect)");
      }
    }
    std::set<ComponentRef, RefLess> seen;
    for (Ref<T> r : found) seen.insert(r.Untyped());
    for (auto [ref, n] : count) {
      const Component* c = scene().GetComponent(ref);
      if (n > 1) Problem(at + NodeOf(scene(), c) + " is listed " + std::to_string(n) + " times");
      if (n > 0 && !seen.contains(ref)) {
        Problem(at + NodeOf(scene(), c) + " is listed but not on an active node of the level");
      }
    }
  }

  ContentWorkspace ws_;
  std::vector<std::string> problems_;
  std::string sceneFile_ = "scene";
  std::vector<std::string> damaged_;  // what the scene left out of its level lists
  std::map<std::string, std::vector<std::string>> sceneNames_;  // the main scene's nodes
  // This pointer and the next are borrowed from the scene in ws_, and stay null when the main
  // scene did not supply the component.
  const LevelManager* manager_ = nullptr;
  const PlayerSquad* squad_ = nullptr;
};

}  // namespace

std::vector<std::string> Validate(const std::string& contentRoot,
                                  const std::vector<std::string>& levels) {
  Checker checker(contentRoot);
  // An empty list of names selects every level ListLevels finds; the main scene is checked either
  // way.
  return checker.Run(levels.empty() ? ListLevels(contentRoot) : levels);
}

}  // namespace ink::tools
