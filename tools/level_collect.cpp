#include "tools/level_collect.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "game/flow/level.h"
#include "game/walls/wall.h"
#include "platform/content/file_access.h"
#include "platform/content/template.h"
#include "platform/services/prefs.h"

namespace ink::tools {
namespace {

using Json = nlohmann::ordered_json;

// A level file being rewritten: the JSON document and, for each node the file itself
// declares, where it sits in the document.
class Rewrite {
 public:
  Rewrite(Scene& scene, Json& doc, std::string file)
      : scene_(scene), doc_(doc), file_(std::move(file)) {}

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
  Result<TemplateCopy> copy = parsed.Value()->Instantiate(ws.scene(), {});
  if (!copy || copy.Value().root.IsNull()) return Failure{file + ": the level could not be built"};
  return copy.Value().root;
}

// A level file as read, before any change.
struct LevelFile {
  std::string name;  // "levels/level01"
  std::string file;  // its path
  Json original;
};

Result<LevelFile> ReadLevelFile(ContentWorkspace& ws, const std::string& level) {
  const std::string name = LevelName(level);
  Result<std::string> path = ContentPath(ws.content().Root(), name, ".json");
  if (!path) return Failure{"level " + QuoteForMessage(level) + ": " + path.Error()};
  const std::string& file = path.Value();
  Result<std::string> text = ReadContentFile(file);
  if (!text) return Failure{text.Error()};
  Json original = Json::parse(text.Value(), nullptr, false);
  if (original.is_discarded()) return Failure{file + ": not a JSON file"};
  if (!LevelEntry(original)) {
    std::string root = original.is_object() ? original.value("name", std::string("?")) : "?";
    return Failure{file + ": node " + QuoteForMessage(root) + ": no Level component on the root"};
  }
  return LevelFile{name, file, std::move(original)};
}

constexpr const char* kLists[] = {"walls", "inkFloors", "units"};

// What the collecting operations found: the Level's lists as the file writes them, where
// each listed object sits in the built tree, and the ids nodes got to be referred to.
struct Collected {  // NOLINT(bugprone-exception-escape): its members move without throwing
  Json lists[3];
  std::vector<std::vector<size_t>> paths[3];
  std::vector<std::string> changes;
};

// The lists are built from scratch, so the level is built without them: one that refers to
// a wall since deleted still loads and gets its lists put right.
Result<Collected> CollectLists(ContentWorkspace& ws, const LevelFile& level, Json& doc,
                               const CollectOptions& options) {
  const std::string& file = level.file;
  Json bare = doc;
  for (const char* list : kLists) (*LevelEntry(bare))[list] = Json::array();
  Result<NodeRef> built = Build(ws, level.name, file, bare);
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
  Collected out;
  auto fill = [&](Json& list, const auto& refs) -> Result<void> {
    list = Json::array();
    for (auto ref : refs) {
      Result<std::string> r = rewrite.RefTo(*scene.Get(ref));
      if (!r) return Failure{r.Error()};
      list.push_back(r.Value());
    }
    return {};
  };
  for (const Result<void>& r : {fill(out.lists[0], l->walls), fill(out.lists[1], l->inkFloors),
                                fill(out.lists[2], l->units)}) {
    if (!r) {
      scene.Destroy(root);
      return Failure{r.Error()};
    }
  }
  out.paths[0] = IndexPaths(scene, l->walls);
  out.paths[1] = IndexPaths(scene, l->inkFloors);
  out.paths[2] = IndexPaths(scene, l->units);
  scene.Destroy(root);
  out.changes = std::move(rewrite.changes());
  return out;
}

// Puts the collected lists into the file, with a change line for each that differs.
void WriteLists(Json& doc, const Json& original, Collected& collected,
                std::vector<std::string>& changes) {
  Json* entry = LevelEntry(doc);  // the id given to the root may have rebuilt its object
  const Json* before = LevelEntry(original);
  for (size_t i = 0; i < 3; ++i) {
    const char* list = kLists[i];
    Json old = before->contains(list) ? (*before)[list] : Json();
    if (old != collected.lists[i]) {
      changes.push_back(std::string("Level.") + list + ": " + ListText(old) + " -> " +
                        ListText(collected.lists[i]));
    }
    (*entry)[list] = std::move(collected.lists[i]);
  }
}

void ClearAllArmies(Json& doc, std::vector<std::string>& changes) {
  std::vector<std::string> cleared;
  size_t made = 0;
  ClearArmiesInFile(doc, "", cleared, made);
  for (const std::string& node : cleared) {
    changes.push_back("node " + QuoteForMessage(node, 200) + ": WallWayPoint.army -> null");
  }
  if (made > 0) {
    changes.push_back(std::to_string(made) +
                      " WallWayPoint(s) without an army get an explicit \"army\": null");
  }
}

// The new file must build and give the lists that were collected; an army set inside a
// nested template cannot be cleared from here, and is refused rather than left behind.
Result<void> CheckRewrite(ContentWorkspace& ws, const LevelFile& level, const Json& doc,
                          const Collected& collected, const CollectOptions& options) {
  const std::string& file = level.file;
  Result<NodeRef> again = Build(ws, level.name, file, doc);
  if (!again) return Failure{"the rewritten file does not load: " + again.Error()};
  Scene& scene = ws.scene();
  const Level* check = scene.Get(again.Value())->GetComponent<Level>();
  std::string mismatch;
  if (!check || IndexPaths(scene, check->walls) != collected.paths[0] ||
      IndexPaths(scene, check->inkFloors) != collected.paths[1] ||
      IndexPaths(scene, check->units) != collected.paths[2]) {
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
  return {};
}

}  // namespace

Result<CollectOutcome> CollectLevel(ContentWorkspace& ws, const std::string& level,
                                    const CollectOptions& options) {
  Result<LevelFile> read = ReadLevelFile(ws, level);
  if (!read) return Failure{read.Error()};
  const LevelFile& file = read.Value();
  Json doc = file.original;
  Result<Collected> collected = CollectLists(ws, file, doc, options);
  if (!collected) return Failure{collected.Error()};

  CollectOutcome out;
  out.changes = std::move(collected.Value().changes);
  WriteLists(doc, file.original, collected.Value(), out.changes);
  if (options.clearArmies) ClearAllArmies(doc, out.changes);
  if (Result<void> fits = CheckRewrite(ws, file, doc, collected.Value(), options); !fits) {
    return Failure{fits.Error()};
  }
  if (doc == file.original) out.changes.clear();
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
  if (Result<void> written = WriteFileAtomic(path, outcome.Value().text); !written) {
    return Failure{written.Error()};
  }
  if (!ec) std::filesystem::permissions(path, perms, ec);
  return std::move(outcome.Value().changes);
}

}  // namespace ink::tools
