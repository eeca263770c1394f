#include "tools/level_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "game/flow/level.h"
#include "game/flow/level_manager.h"
#include "game/game_components.h"
#include "game/squad/player_squad.h"
#include "game/walls/wall.h"
#include "platform/content/file_access.h"
#include "platform/content/template.h"
#include "platform/nav/nav_components.h"
#include "platform/platform_components.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"

namespace ink::tools {
namespace {

using Json = nlohmann::ordered_json;

constexpr ColorState kPalette[] = {ColorState::GREEN, ColorState::BLUE, ColorState::YELLOW,
                                   ColorState::PINK, ColorState::ORANGE};

SceneOptions QuietScene() {
  SceneOptions options;
  options.logToStderr = false;
  return options;
}

std::string LevelName(const std::string& level) {
  return "levels/" + level;
}

// A load error is one message per line; the report keeps one problem per line.
void AddLines(std::vector<std::string>& out, const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
}

// The node's path of names from its tree's root, root included: how load errors name nodes.
std::string PathOf(const Scene& scene, NodeRef ref) {
  std::vector<const std::string*> names;
  for (const Node* n = scene.Get(ref); n; n = scene.Get(n->Parent())) names.push_back(&n->Name());
  std::string path;
  for (size_t i = names.size(); i-- > 0;) {
    path += *names[i];
    if (i > 0) path += '/';
  }
  return path;
}

std::string NodeOf(const Scene& scene, const Component* c) {
  return c ? QuoteForMessage(PathOf(scene, c->NodeHandle()), 200) : "\"?\"";
}

// Handles as map keys, by slot and then generation.
struct RefLess {
  template <class R>
  bool operator()(const R& a, const R& b) const {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
  }
};

template <class T>
std::vector<T*> AllInScene(const Scene& scene) {
  std::vector<T*> found;
  for (NodeRef root : scene.Roots()) {
    if (const Node* node = scene.Get(root)) node->GetComponentsInChildren(found, true);
  }
  return found;
}

// ---- validation ----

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

  void CheckScene() {
    Result<Asset<Template>> loaded = ws_.content().LoadTemplate("scene");
    if (!loaded) {
      AddLines(problems_, loaded.Error());
      return;
    }
    sceneFile_ = loaded.Value()->File();
    std::string error;
    NodeRef root = loaded.Value()->Instantiate(scene(), {}, &error);
    AddLines(problems_, error);
    if (root.IsNull()) return;

    std::vector<LevelManager*> managers = AllInScene<LevelManager>(scene());
    if (managers.empty()) {
      Problem(sceneFile_ + ": no LevelManager in the scene");
      return;
    }
    manager_ = managers.front();
    CheckPalette(*manager_);
    CheckLevelLists(*manager_);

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
    auto unset = [&](const char* field, const std::vector<Asset<Template>>& list) {
      for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) Problem(at + field + "[" + std::to_string(i) + "]: unset");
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
    std::string error;
    NodeRef root = loaded.Value()->Instantiate(scene(), {}, &error);
    AddLines(problems_, error);
    if (root.IsNull()) return;
    Node& rootNode = *scene().Get(root);
    if (Level* l = rootNode.GetComponent<Level>()) {
      CheckLevelFields(*l, level, file);
    } else {
      Problem(file + ": node " + QuoteForMessage(rootNode.Name(), 200) +
              ": no Level component on the root");
    }
    scene().Destroy(root);
  }

  void CheckLevelFields(Level& l, const std::string& level, const std::string& file) {
    const std::string at = At(&l, file) + "Level.";
    if (l.playerStartPose.IsNull()) Problem(at + "playerStartPose: unset");
    if (l.FinishPoint.IsNull()) Problem(at + "FinishPoint: unset");
    if (l.surface.IsNull()) Problem(at + "surface: unset");
    if (!l.data) {
      Problem(at + "data: unset, expected asset:" + level);
    } else if (std::string_view name = ws_.content().assets().NameOf(l.data.get()); name != level) {
      Problem(at + "data: names asset:" + std::string(name) +
              ", not this level's own asset:" + level);
    }
    CheckWalls(l, file);
    CheckCollected(l, file);
    if (squad_ && squad_->unitPoses.size() < l.units.size()) {
      Problem(at + "units: " + std::to_string(l.units.size()) + " units, but the squad " +
              NodeOf(scene(), squad_) + " has only " + std::to_string(squad_->unitPoses.size()) +
              " slots (PlayerSquad.unitPoses in " + sceneFile_ + ")");
    }
    if (manager_ && !manager_->infoCollection.contains(l.LevelState)) {
      Problem(at + "LevelState: " + std::string(NameOf(l.LevelState)) +
              " is not in the palette (LevelManager.infoCollection in " + sceneFile_ + ")");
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
  const LevelManager* manager_ = nullptr;
  const PlayerSquad* squad_ = nullptr;
};

// ---- collecting ----

// A level file being rewritten: the JSON document and, for each node the file itself
// declares, where it sits in the document.
class Rewrite {
 public:
  Rewrite(Scene& scene, Json& doc, std::string file) : scene_(scene), doc_(doc), file_(file) {}

  // Pairs the file's nodes with the built copy. An instance entry's own children come after
  // the nested template's, so they are the last ones of the built node.
  bool Map(NodeRef built, const Json::json_pointer& at) {
    const Json& j = doc_[at];
    const Node* node = scene_.Get(built);
    if (!node || !j.is_object()) return false;
    fileNodes_[built] = at;
    if (auto id = j.find("id"); id != j.end() && id->is_string())
      ids_.insert(id->get<std::string>());
    if (auto list = j.find("components"); list != j.end() && list->is_array()) {
      for (const Json& c : *list) {
        if (c.is_object() && c.contains("id") && c["id"].is_string())
          ids_.insert(c["id"].get<std::string>());
      }
    }
    auto children = j.find("children");
    if (children == j.end() || !children->is_array()) return true;
    const auto& built_children = node->Children();
    if (built_children.size() < children->size()) return false;
    size_t offset = built_children.size() - children->size();
    for (size_t i = 0; i < children->size(); ++i) {
      if (!Map(built_children[offset + i], at / "children" / i)) return false;
    }
    return true;
  }

  // How the file refers to `c`: its node's id, or the id of the nearest node of the file
  // above it and the names on the way down (into a nested template).
  template <class T>
  Result<std::string> RefTo(const T& c) {
    const Node& target = c.node();
    if (target.template GetComponent<T>() != &c) {
      return Failure{file_ + ": node " + QuoteForMessage(PathOf(scene_, target.Ref()), 200) +
                     ": carries more than one " + std::string(T::kTypeName) +
                     "; only the first can be referred to by its node"};
    }
    std::vector<std::string_view> below;
    const Node* at = &target;
    while (at && !fileNodes_.contains(at->Ref())) {
      below.push_back(at->Name());
      at = scene_.Get(at->Parent());
    }
    if (!at) return Failure{file_ + ": " + QuoteForMessage(target.Name()) + " is not in the level"};
    std::string path;
    for (size_t i = below.size(); i-- > 0;) {
      path += below[i];
      if (i > 0) path += '/';
    }
    if (!path.empty() && at->Find(path) != target.Ref()) {
      return Failure{file_ + ": node " + QuoteForMessage(PathOf(scene_, target.Ref()), 200) +
                     ": cannot be reached by names from " +
                     QuoteForMessage(PathOf(scene_, at->Ref()), 200) +
                     " (a node on the way shares its name with a sibling)"};
    }
    std::string id = IdOf(*at);
    return "#" + id + (path.empty() ? "" : "/" + path);
  }

  std::vector<std::string>& changes() { return changes_; }

 private:
  // The node's id in the file, given one (from its name, unique) when it has none; "id" goes
  // right after "name" so the entry reads as the others do.
  std::string IdOf(const Node& node) {
    const Json::json_pointer& at = fileNodes_.at(node.Ref());
    Json& j = doc_[at];
    if (auto id = j.find("id"); id != j.end() && id->is_string()) return id->get<std::string>();
    std::string base;
    for (char ch : node.Name()) {
      bool plain = std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-';
      base += plain ? ch : '_';
    }
    if (base.empty()) base = "node";
    std::string id = base;
    for (int n = 2; ids_.contains(id); ++n) id = base + "_" + std::to_string(n);
    ids_.insert(id);
    Json rebuilt = Json::object();
    bool placed = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      rebuilt[it.key()] = std::move(it.value());
      if (it.key() == "name") {
        rebuilt["id"] = id;
        placed = true;
      }
    }
    if (!placed) {
      // An instance entry without a name of its own: the id goes first.
      Json first = Json::object();
      first["id"] = id;
      for (auto it = rebuilt.begin(); it != rebuilt.end(); ++it)
        first[it.key()] = std::move(it.value());
      rebuilt = std::move(first);
    }
    j = std::move(rebuilt);
    changes_.push_back("node " + QuoteForMessage(PathOf(scene_, node.Ref()), 200) +
                       " gets the id " + QuoteForMessage(id));
    return id;
  }

  Scene& scene_;
  Json& doc_;
  std::string file_;
  std::unordered_map<NodeRef, Json::json_pointer> fileNodes_;
  std::set<std::string> ids_;
  std::vector<std::string> changes_;
};

// The root's Level entry in a level file; null when there is none.
template <class J>
J* LevelEntry(J& doc) {
  if (!doc.is_object()) return nullptr;
  auto list = doc.find("components");
  if (list == doc.end() || !list->is_array()) return nullptr;
  for (J& c : *list) {
    if (c.is_object() && c.value("type", "") == "Level") return &c;
  }
  return nullptr;
}

// Every "WallWayPoint" the file writes, in its components or in an instance's overrides.
void ClearArmiesInFile(Json& node, const std::string& path, std::vector<std::string>& cleared,
                       size_t& made) {
  if (!node.is_object()) return;
  std::string here = path.empty() ? node.value("name", std::string("?"))
                                  : path + "/" + node.value("name", std::string("?"));
  if (auto list = node.find("components"); list != node.end() && list->is_array()) {
    for (Json& c : *list) {
      if (!c.is_object() || c.value("type", "") != "WallWayPoint") continue;
      if (!c.contains("army")) {
        ++made;
      } else if (!c["army"].is_null()) {
        cleared.push_back(here);
      }
      c["army"] = nullptr;
    }
  }
  if (auto overrides = node.find("overrides"); overrides != node.end() && overrides->is_object()) {
    if (auto wp = overrides->find("WallWayPoint"); wp != overrides->end() && wp->is_object()) {
      if (wp->contains("army") && !(*wp)["army"].is_null()) {
        cleared.push_back(here);
        (*wp)["army"] = nullptr;
      }
    }
  }
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    for (Json& child : *children) ClearArmiesInFile(child, here, cleared, made);
  }
}

std::string ListText(const Json& list) {
  if (!list.is_array()) return list.dump();
  std::string text = "[";
  for (size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + list[i].dump();
  return text + "]";
}

// The child indices from the root down to `ref`: the same in any copy of the same tree.
std::vector<size_t> IndexPath(const Scene& scene, NodeRef ref) {
  std::vector<size_t> path;
  for (const Node* n = scene.Get(ref); n;) {
    const Node* parent = scene.Get(n->Parent());
    if (!parent) break;
    const auto& siblings = parent->Children();
    path.push_back(
        size_t(std::find(siblings.begin(), siblings.end(), n->Ref()) - siblings.begin()));
    n = parent;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

template <class T>
std::vector<std::vector<size_t>> IndexPaths(const Scene& scene, const std::vector<Ref<T>>& list) {
  std::vector<std::vector<size_t>> paths;
  for (Ref<T> r : list) {
    const T* c = scene.Get(r);
    paths.push_back(c ? IndexPath(scene, c->NodeHandle()) : std::vector<size_t>{size_t(-1)});
  }
  return paths;
}

Result<NodeRef> Build(ContentWorkspace& ws, const std::string& name, const std::string& file,
                      const Json& doc) {
  Result<std::shared_ptr<const Template>> parsed =
      Template::Parse(name, file, doc.dump(), ws.content().registry(), ws.content().assets());
  if (!parsed) return Failure{parsed.Error()};
  // References to the main scene ("@name") stay unresolved; collecting does not need them.
  std::string unresolved;
  NodeRef root = parsed.Value()->Instantiate(ws.scene(), {}, &unresolved);
  if (root.IsNull()) return Failure{file + ": the level could not be built"};
  return root;
}

}  // namespace

ContentWorkspace::ContentWorkspace(std::string root)
    : scene_(QuietScene()), content_(std::move(root), registry_, scene_.log()) {
  RegisterPlatformComponents(registry_);
  RegisterGameComponents(registry_);
  RegisterPlatformAssets(content_);
  RegisterNavMeshPlaceholders(content_);
}

std::vector<std::string> ListLevels(const std::string& contentRoot) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(contentRoot + "/levels", ec)) {
    if (entry.path().extension() == ".json" && entry.is_regular_file(ec)) {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Validate(const std::string& contentRoot,
                                  const std::vector<std::string>& levels) {
  Checker checker(contentRoot);
  return checker.Run(levels.empty() ? ListLevels(contentRoot) : levels);
}

Result<CollectOutcome> CollectLevel(ContentWorkspace& ws, const std::string& level,
                                    const CollectOptions& options) {
  const std::string name = LevelName(level);
  Result<std::string> path = ContentPath(ws.content().Root(), name, ".json");
  if (!path) return Failure{"level " + QuoteForMessage(level) + ": " + path.Error()};
  const std::string& file = path.Value();
  std::string text;
  std::string error;
  if (!ReadContentFile(file, text, error)) return Failure{error};
  const Json original = Json::parse(text, nullptr, false);
  if (original.is_discarded()) return Failure{file + ": not a JSON file"};
  Json doc = original;
  Json* entry = LevelEntry(doc);
  if (!entry) {
    std::string root = doc.is_object() ? doc.value("name", std::string("?")) : "?";
    return Failure{file + ": node " + QuoteForMessage(root) + ": no Level component on the root"};
  }

  // The lists are built from scratch, so the level is built without them: one that refers to
  // a wall since deleted still loads and gets its lists put right.
  constexpr const char* kLists[] = {"walls", "inkFloors", "units"};
  Json bare = doc;
  for (const char* list : kLists) (*LevelEntry(bare))[list] = Json::array();
  Result<NodeRef> built = Build(ws, name, file, bare);
  if (!built) return Failure{built.Error()};
  Scene& scene = ws.scene();
  NodeRef root = built.Value();
  Level* l = scene.Get(root)->GetComponent<Level>();
  if (!l) {
    scene.Destroy(root);
    return Failure{file + ": no Level component on the root"};
  }
  l->CollectAllWalls();
  l->CollectAllFloors();
  l->CollectUnits();
  if (options.clearArmies) l->ClearArmies();

  Rewrite rewrite(scene, doc, file);
  if (!rewrite.Map(root, Json::json_pointer())) {
    scene.Destroy(root);
    return Failure{file + ": the built level does not match the file's node tree"};
  }
  Json lists[3];
  auto fill = [&](Json& out, const auto& refs) -> Result<void> {
    out = Json::array();
    for (auto ref : refs) {
      Result<std::string> r = rewrite.RefTo(*scene.Get(ref));
      if (!r) return Failure{r.Error()};
      out.push_back(r.Value());
    }
    return {};
  };
  for (Result<void> r :
       {fill(lists[0], l->walls), fill(lists[1], l->inkFloors), fill(lists[2], l->units)}) {
    if (!r) {
      scene.Destroy(root);
      return Failure{r.Error()};
    }
  }
  auto collectedWalls = IndexPaths(scene, l->walls);
  auto collectedFloors = IndexPaths(scene, l->inkFloors);
  auto collectedUnits = IndexPaths(scene, l->units);
  scene.Destroy(root);

  CollectOutcome out;
  out.changes = std::move(rewrite.changes());
  entry = LevelEntry(doc);  // the id given to the root may have rebuilt its object
  const Json* before = LevelEntry(original);
  for (size_t i = 0; i < 3; ++i) {
    const char* list = kLists[i];
    Json old = before->contains(list) ? (*before)[list] : Json();
    if (old != lists[i]) {
      out.changes.push_back(std::string("Level.") + list + ": " + ListText(old) + " -> " +
                            ListText(lists[i]));
    }
    (*entry)[list] = std::move(lists[i]);
  }
  if (options.clearArmies) {
    std::vector<std::string> cleared;
    size_t made = 0;
    ClearArmiesInFile(doc, "", cleared, made);
    for (const std::string& node : cleared) {
      out.changes.push_back("node " + QuoteForMessage(node, 200) + ": WallWayPoint.army -> null");
    }
    if (made > 0) {
      out.changes.push_back(std::to_string(made) +
                            " WallWayPoint(s) without an army get an explicit \"army\": null");
    }
  }

  // The new file must build and give the lists that were collected; an army set inside a
  // nested template cannot be cleared from here, and is refused rather than left behind.
  Result<NodeRef> again = Build(ws, name, file, doc);
  if (!again) return Failure{"the rewritten file does not load: " + again.Error()};
  const Level* check = scene.Get(again.Value())->GetComponent<Level>();
  std::string mismatch;
  if (!check || IndexPaths(scene, check->walls) != collectedWalls ||
      IndexPaths(scene, check->inkFloors) != collectedFloors ||
      IndexPaths(scene, check->units) != collectedUnits) {
    mismatch = file + ": the rewritten lists do not refer to the collected objects";
  } else if (options.clearArmies) {
    for (Ref<Wall> w : check->walls) {
      for (Ref<WallWayPoint> wp : scene.Get(w)->nodes) {
        const WallWayPoint* point = scene.Get(wp);
        if (point && !point->army.IsNull() && mismatch.empty()) {
          mismatch = file + ": node " + NodeOf(scene, point) +
                     ": its army is set by a nested template and cannot be cleared in this file";
        }
      }
    }
  }
  scene.Destroy(again.Value());
  if (!mismatch.empty()) return Failure{mismatch};

  if (doc == original) out.changes.clear();
  out.text = doc.dump(2) + "\n";
  return out;
}

Result<std::vector<std::string>> CollectAndWrite(const std::string& contentRoot,
                                                 const std::string& level,
                                                 const CollectOptions& options) {
  ContentWorkspace ws(contentRoot);
  Result<CollectOutcome> outcome = CollectLevel(ws, level, options);
  if (!outcome) return Failure{outcome.Error()};
  if (outcome.Value().changes.empty()) return std::vector<std::string>{};
  std::string path = ContentPath(contentRoot, LevelName(level), ".json").Value();
  // The atomic write makes a private file; a level file keeps the permissions it had.
  std::error_code ec;
  auto perms = std::filesystem::status(path, ec).permissions();
  std::string error = WriteFileAtomic(path, outcome.Value().text);
  if (!error.empty()) return Failure{error};
  if (!ec) std::filesystem::permissions(path, perms, ec);
  return std::move(outcome.Value().changes);
}

}  // namespace ink::tools
