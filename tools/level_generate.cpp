/*
 * Turns a JSON plan of levels into the text of level files and writes those that differ from what
 * is on disk. GenerateAndWrite reads the plan, GenerateLevels runs one Builder for each entry, and
 * the Builder's JSON tree is printed by Layout. Steps that add floors, walls and units also record
 * "#id" references in shared lists, so they must run before the Level component copies those
 * lists. Broken rules come back as a Failure, while missing or mistyped fields throw JSON
 * exceptions that GenerateLevels turns into failures.
 */
#include "tools/level_generate.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/content/file_access.h"
#include "platform/services/files.h"
#include "platform/services/prefs.h"

namespace ink::tools {
namespace {

using Json = nlohmann::ordered_json;

// Passed as the limit both for the plan and for an existing level file read for comparison.
constexpr size_t kMaxPlanBytes = 1 << 20;
// Counts indent, key and value but not the comma after them, so a line can reach 101 characters.
constexpr size_t kLineWidth = 100;
constexpr int kMaxUnits = 10;  // the squad's formation slots in the main scene

// Where the squad's own members stand behind the start, in slot order.
constexpr double kMemberSpots[][2] = {
    {0.0, -1.0}, {0.4, -1.7}, {-0.4, -2.4}, {0.8, -2.4}, {-0.8, -1.7}};

// A number as the hand-made files write it: whole numbers without a fraction.
Json Num(double v) {
  // An int prints as "4" where a double would print as "4.0". Other values keep three decimals:
  // 1.23456 becomes 1.235.
  double whole = std::round(v);
  if (std::abs(v - whole) < 1e-9) return int(whole);
  return std::round(v * 1000.0) / 1000.0;
}
Json Vec(double x, double y, double z) {
  return Json::array({Num(x), Num(y), Num(z)});
}

// "w" and 2 make "w2". (Appending sidesteps a false alarm of GCC 12 about "w" + std::string.)
std::string Numbered(std::string_view prefix, size_t n) {
  std::string out(prefix);
  out += std::to_string(n);
  return out;
}

// The hand-made files' layout: a value goes on one line when it fits, else opens up.
std::string OneLine(const Json& j) {
  // dump() without an indent puts no space after commas and colons, so containers are walked here
  // and only keys and scalars go through it, for their quoting and escaping.
  if (j.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < j.size(); ++i) {
      if (i) out += ", ";
      out += OneLine(j[i]);
    }
    return out + "]";
  }
  if (j.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [k, v] : j.items()) {
      if (!first) out += ", ";
      out += Json(k).dump();
      out += ": ";
      out += OneLine(v);
      first = false;
    }
    return out + "}";
  }
  return j.dump();
}
// `indent` is the column where the value's line starts and `prefix` the width of the key before
// it. At indent 4 after "position": (12 characters with quotes, colon and space) a value of up to
// 84 characters stays on the line.
std::string Layout(const Json& j, size_t indent, size_t prefix) {
  std::string flat = OneLine(j);
  // Scalars and empty containers stay flat however long they are, as there is nothing to open up.
  if (!j.is_structured() || j.empty() || indent + prefix + flat.size() <= kLineWidth) return flat;
  std::string pad(indent + 2, ' ');
  std::string out = j.is_array() ? "[\n" : "{\n";
  size_t i = 0;
  // For an array items() yields the indices as keys, which are not printed.
  for (const auto& [k, v] : j.items()) {
    std::string key = j.is_object() ? Json(k).dump() + ": " : "";
    out += pad + key + Layout(v, indent + 2, key.size()) + (++i < j.size() ? ",\n" : "\n");
  }
  return out + std::string(indent, ' ') + (j.is_array() ? "]" : "}");
}

// What differs between walls of one, two and three stops. The width and arrow distance matter only
// to a wall written inline; a prefab instance uses just `prefab`.
struct Stops {
  double width;
  double arrow;
  // Offsets along x from the wall's own position, in ascending order; a plan's army.stop is an
  // index into this list.
  std::vector<double> at;
  double wait;  // the prefab's own wait at each stop
  const char* prefab;
};
// The message starts with the field name because Walls puts "walls[i]." in front, giving
// "walls[2].stops: 5, expected 1, 2 or 3".
Result<Stops> StopsOf(int count) {
  switch (count) {
    case 1:
      return Stops{4, 1.0, {0}, 2.0, "asset:prefabs/wall_1"};
    case 2:
      return Stops{6, 1.5, {-1.5, 1.5}, 1.0, "asset:prefabs/wall_2"};
    case 3:
      return Stops{8, 2.0, {-2.5, 0, 2.5}, 0.8, "asset:prefabs/wall_3"};
    default:
      return Failure{"stops: " + std::to_string(count) + ", expected 1, 2 or 3"};
  }
}

// Builds one level from one plan entry. The id lists grow as parts are added and are not reset, so
// a Builder serves for a single Build.
class Builder {
 public:
  explicit Builder(const Json& plan) : plan_(plan) {}

  Result<GeneratedLevel> Build() {
    name_ = plan_.at("name").get<std::string>();
    // The name becomes part of the output path. A slash is refused so that the file lands directly
    // in levels/.
    if (!IsSafeContentName("levels/" + name_) || name_.find('/') != std::string::npos)
      return Failure{"name: not a level file name"};
    finish_ = plan_.at("finish").get<double>();
    // The key's presence alone makes the level solo; its value must still be a string, as it is
    // read below for the tutorial text.
    solo_ = plan_.contains("solo");
    Json children = Json::array();
    children.push_back({{"name", "PlayerStart"}, {"id", "start"}, {"position", Vec(0, 0, 0)}});
    if (solo_) children.push_back(Runner());
    children.push_back(Ground());
    Floors(children);
    Result<void> walls = Walls(children);
    if (!walls) return Failure{walls.Error()};
    Result<void> units = Units(children);
    if (!units) return Failure{units.Error()};
    children.push_back({{"name", "Finish"},
                        {"id", "finish"},
                        {"instance", "asset:prefabs/finish"},
                        {"position", Vec(0, 0, finish_)}});
    Decorations(children);

    // The id lists are copied here, so anything added to them later would not reach the file. Keys
    // are printed in the order written. Json::array is spelled out because a braced list made up
    // only of pairs that start with a string would become an object.
    Json level = {{"type", "Level"},
                  {"walls", wallIds_},
                  {"LevelState", plan_.at("color").get<std::string>()},
                  {"playerStartPose", "#start"},
                  {"FinishPoint", "#finish"},
                  {"Ground", Json::array({"#ground"})},
                  {"surface", "#nav"},
                  {"data", "asset:" + name_},
                  {"inkFloors", floorIds_},
                  {"units", unitIds_},
                  {"onLevelStartMoveEvents", Json::array()},
                  {"levelEnv", nullptr}};
    if (solo_) {
      level["runner"] = "#runner";
      level["tutorialText"] = plan_.at("solo").get<std::string>();
    }
    Json doc = {{"name", Title()},
                {"position", Vec(0, -3.4, 0)},
                {"components",
                 Json::array({level, {{"type", "NavSurface"}, {"id", "nav"}, {"data", nullptr}}})},
                {"children", children}};
    return GeneratedLevel{name_, Layout(doc, 0, 0) + "\n"};
  }

 private:
  // "level09" is the node "Level09".
  std::string Title() const {
    std::string title = name_;
    title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
  }

  // "@Painter" refers to the main scene, unlike the "#" references, which name ids in the level
  // file itself.
  Json Runner() const {
    return {{"name", "Runner"},
            {"id", "runner"},
            {"instance", "asset:prefabs/runner"},
            {"position", Vec(0, 0, 0)},
            {"overrides", {{"RunningPlayer", {{"painter", "@Painter"}}}}}};
  }

  // The ground runs from behind the start to well past the finish, in plane tiles of 10.
  Json Ground() const {
    // With finish 60, 88 / 10 rounds up to 9 tiles, centred at 9 * 5 - 10 = 35, so the ground
    // covers z -10 to 80. The near edge stays at -10 for any length, and the minimum of 5 tiles
    // applies up to finish 22.
    double tiles = std::max(5.0, std::ceil((finish_ + 28.0) / 10.0));
    // Only the material name takes the lower-case form; LevelState gets the plan's spelling. The
    // cast to unsigned char matters because tolower is undefined for negative values.
    std::string colour = plan_.at("color").get<std::string>();
    std::transform(colour.begin(), colour.end(), colour.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    Json renderer = {{"type", "MeshRenderer"},
                     {"mesh", "asset:plane"},
                     {"pattern", "Lawn"},
                     {"materials", Json::array({"asset:materials/palette/" + colour + "_ground"})}};
    return {{"name", "Ground"},
            {"id", "ground"},
            {"position", Vec(0, -0.03, tiles * 5.0 - 10.0)},
            {"scale", Vec(5, 1, tiles)},
            {"components", Json::array({renderer})}};
  }

  // Paintable floors of 10 by 10 from the start to past the finish.
  void Floors(Json& children) {
    // With finish 55, 6.5 rounds up to 7 floors, centred at 5, 15 and so on to 65, covering z 0 to
    // 70.
    int count = int(std::ceil((finish_ + 10.0) / 10.0));
    for (int i = 0; i < count; ++i) {
      std::string id = Numbered("f", i);
      children.push_back({{"name", Numbered("Floor", i)},
                          {"id", id},
                          {"instance", "asset:prefabs/paint_floor"},
                          {"position", Vec(0, 0, 5 + 10 * i)}});
      floorIds_.push_back("#" + id);
    }
  }

  Result<void> Walls(Json& children) {
    // Sorted on a copy, since the plan is const, so that ids and the Level's list run from start
    // to finish whatever order the plan has. Walls at the same z keep their plan order.
    Json walls = plan_.at("walls");
    std::stable_sort(walls.begin(), walls.end(), [](const Json& a, const Json& b) {
      return a.at("z").get<double>() < b.at("z").get<double>();
    });
    // Armies are gathered apart from the walls, so the file lists all armies first. They are
    // numbered by their own count: if only the first and third walls have one, these are army0 and
    // army1.
    Json armies = Json::array();
    Json built = Json::array();
    for (size_t i = 0; i < walls.size(); ++i) {
      Result<Json> wall = Wall(walls[i], Numbered("w", i), armies);
      if (!wall) return Failure{"walls[" + std::to_string(i) + "]." + wall.Error()};
      built.push_back(std::move(wall.Value()));
    }
    for (Json& a : armies) children.push_back(std::move(a));
    for (Json& w : built) children.push_back(std::move(w));
    return {};
  }

  // Besides returning the wall's node, this appends its reference to wallIds_ and any army to
  // `armies`. The army's stop and kind are checked before either list grows.
  Result<Json> Wall(const Json& plan, const std::string& id, Json& armies) {
    Result<Stops> stops = StopsOf(plan.at("stops").get<int>());
    if (!stops) return Failure{stops.Error()};
    const Stops& s = stops.Value();
    double wait = plan.value("wait", s.wait);
    // -1 stands for no army and matches no stop index.
    int armyStop = -1;
    if (plan.contains("army")) {
      const Json& army = plan.at("army");
      // Counted from 0, so a wall with three stops takes 0 to 2; the first stop is the default.
      armyStop = army.value("stop", 0);
      if (armyStop < 0 || armyStop >= int(s.at.size()))
        return Failure{"army.stop: " + std::to_string(armyStop) + ", the wall has " +
                       std::to_string(s.at.size()) + " stop(s)"};
      std::string kind = army.at("kind").get<std::string>();
      if (kind != "pair" && kind != "squad") return Failure{"army.kind: expected pair or squad"};
      std::string armyId = Numbered("army", armies.size());
      // The army becomes a child of the level's root, beside the wall, so its x and z are not
      // offsets from the wall.
      armies.push_back(
          {{"name", Numbered("Army", armies.size())},
           {"id", armyId},
           {"instance", "asset:prefabs/army_" + kind},
           {"position", Vec(army.at("x").get<double>(), 0, army.at("z").get<double>())}});
    }
    wallIds_.push_back("#" + id);
    Json node = {{"name", "Wall" + id.substr(1)},
                 {"id", id},
                 {"position", Vec(plan.at("x").get<double>(), 0, plan.at("z").get<double>())}};
    // Exact comparison works because `wait` is either this same value or a number parsed from the
    // plan. The wait in StopsOf must match the prefab's: a plan asking for that value gets the
    // plain prefab.
    if (armyStop < 0 && wait == s.wait) {
      node["instance"] = s.prefab;
      return node;
    }
    // The army just added has the last number, hence size() - 1. For a wall without an army the
    // name is meaningless and goes unused.
    return InlineWall(node, id, s, wait, armyStop, Numbered("#army", armies.size() - 1));
  }

  // A wall written out in full, as a prefab cannot carry a stop's army or another wait.
  static Json InlineWall(Json node, const std::string& id, const Stops& s, double wait,
                         int armyStop, const std::string& army) {
    // Ids of the parts are built from the wall's id, as in "w2_mesh" or "w2_wp1", which keeps them
    // distinct between walls. The Wall component below refers to them by these names, so both
    // places must change together.
    Json nodes = Json::array();
    Json children = Json::array();
    Json renderer = {{"type", "MeshRenderer"},
                     {"mesh", "asset:box"},
                     {"materials", Json::array({"asset:materials/wall"})}};
    children.push_back({{"id", id + "_mesh"},
                        {"name", "Mesh"},
                        {"tag", "Wall"},
                        {"position", Vec(0, 0.8, 0)},
                        {"scale", Vec(s.width, 1.6, 0.4)},
                        {"components", Json::array({renderer, {{"type", "BoxCollider"}}})}});
    Json arrows = Json::array();
    for (int k = 0; k < 2; ++k) {
      arrows.push_back({{"name", Numbered("Arrow", k)},
                        {"instance", "asset:prefabs/marker_arrow"},
                        {"position", Vec(k ? s.arrow : -s.arrow, 0, 0)}});
    }
    children.push_back({{"id", id + "_arrows"},
                        {"name", "Arrows"},
                        {"position", Vec(0, 2.2, 0)},
                        {"children", arrows}});
    children.push_back({{"id", id + "_glow"},
                        {"name", "Glow"},
                        {"instance", "asset:effects/wall_glow"},
                        {"position", Vec(0, 1.6, 0)}});
    for (size_t k = 0; k < s.at.size(); ++k) {
      std::string stop = id + Numbered("_wp", k);
      Json wp = {{"type", "WallWayPoint"}, {"timedelayTime", Num(wait)}};
      // Only the chosen stop gets the key; the others are written without "army".
      if (int(k) == armyStop) wp["army"] = army;
      children.push_back({{"id", stop},
                          {"name", Numbered("WayPoint", k)},
                          {"position", Vec(s.at[k], 0, -1.1)},
                          {"components", Json::array({wp})}});
      nodes.push_back("#" + stop);
    }
    node["components"] = Json::array({{{"type", "Wall"},
                                       {"standartMat", "asset:materials/wall"},
                                       {"mr", "#" + id + "_mesh"},
                                       {"tutorialArrows", "#" + id + "_arrows"},
                                       {"nodes", nodes},
                                       {"glowPs", "#" + id + "_glow"}}});
    node["children"] = children;
    return node;
  }

  // The squad's own members behind the start, then the bystanders to recruit on the way.
  Result<void> Units(Json& children) {
    // A solo level has no squad, and any "squad" value in its plan is ignored. Otherwise the
    // default is one member, and the upper limit is the number of spots in kMemberSpots.
    int members = solo_ ? 0 : plan_.value("squad", 1);
    Json bystanders = plan_.value("bystanders", Json::array());
    if (solo_ && !bystanders.empty()) return Failure{"bystanders: a solo level has nobody to join"};
    if (!solo_ && (members < 1 || members > int(std::size(kMemberSpots))))
      return Failure{"squad: " + std::to_string(members) + ", expected 1 to " +
                     std::to_string(std::size(kMemberSpots))};
    // Members and bystanders share the slots: a squad of 3 leaves room for 7 bystanders.
    if (members + int(bystanders.size()) > kMaxUnits)
      return Failure{"bystanders: more characters than the squad's " + std::to_string(kMaxUnits) +
                     " slots"};
    // Ids run on across both groups while names restart: after two members, u0 and u1, Bystander0
    // gets the id u2.
    auto add = [&](const std::string& name, const char* prefab, double x, double z) {
      std::string id = Numbered("u", unitIds_.size());
      children.push_back(
          {{"name", name}, {"id", id}, {"instance", prefab}, {"position", Vec(x, 0, z)}});
      unitIds_.push_back("#" + id);
    };
    for (int i = 0; i < members; ++i) {
      add(Numbered("Member", i), "asset:prefabs/squad_unit", kMemberSpots[i][0],
          kMemberSpots[i][1]);
    }
    // Each bystander is an [x, z] pair.
    for (size_t i = 0; i < bystanders.size(); ++i) {
      add(Numbered("Bystander", i), "asset:prefabs/bystander", bystanders[i].at(0).get<double>(),
          bystanders[i].at(1).get<double>());
    }
    return {};
  }

  // A pinwheel and a balloon beside the route, and a second pinwheel on a long one.
  void Decorations(Json& children) const {
    // Whole positions at a share of the route: finish 60 puts the decorations at 18, 33 and 48.
    // They get no ids, as the Level does not refer to them.
    auto along = [&](double f) { return std::round(finish_ * f); };
    children.push_back({{"name", "Pinwheel"},
                        {"instance", "asset:prefabs/pinwheel"},
                        {"position", Vec(-4.6, 0, along(0.3))}});
    double z = along(0.55);
    children.push_back(
        {{"name", "Balloon"},
         {"instance", "asset:prefabs/balloon"},
         {"position", Vec(4.6, 2.2, z)},
         {"overrides",
          {{"SimpleOscillator",
            {{"startPosition", Vec(4.6, -1.6, z)}, {"endPosition", Vec(4.6, -0.8, z)}}}}}});
    if (finish_ > 40.0) {
      children.push_back({{"name", "Pinwheel"},
                          {"instance", "asset:prefabs/pinwheel"},
                          {"position", Vec(4.6, 0, along(0.8))}});
    }
  }

  // Held by reference, so the plan entry must outlive the Builder.
  const Json& plan_;
  std::string name_;
  double finish_ = 0.0;
  bool solo_ = false;
  // Started as arrays so that an empty list is written as [] and not null, as with the units of a
  // solo level.
  Json wallIds_ = Json::array();
  Json floorIds_ = Json::array();
  Json unitIds_ = Json::array();
};

}  // namespace

Result<std::vector<GeneratedLevel>> GenerateLevels(std::string_view planText) {
  // The last argument turns exceptions off; malformed text gives a discarded value, tested next.
  Json plan = Json::parse(planText, nullptr, false);
  if (plan.is_discarded() || !plan.is_object() || !plan.contains("levels") ||
      !plan["levels"].is_array())
    return Failure{"the plan is not a JSON object with a list of \"levels\""};
  std::vector<GeneratedLevel> out;
  for (size_t i = 0; i < plan["levels"].size(); ++i) {
    const Json& entry = plan["levels"][i];
    // Labels failures with the index and, when readable, the name: "levels[1] (level02)".
    std::string at = "levels[" + std::to_string(i) + "]";
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
      at += " (" + entry["name"].get<std::string>() + ")";
    try {
      Result<GeneratedLevel> level = Builder(entry).Build();
      // The first bad entry fails the whole plan, and levels already built are dropped.
      if (!level) return Failure{at + ": " + level.Error()};
      out.push_back(std::move(level.Value()));
    } catch (const Json::exception& e) {
      return Failure{at + ": " + e.what()};
    }
  }
  return out;
}

// Every level is generated before the first write, so a bad entry, even one left out by `only`,
// leaves the files untouched. A failed write stops the run but keeps the files written before it.
Result<std::vector<std::string>> GenerateAndWrite(const std::string& contentRoot,
                                                  const std::string& planFile,
                                                  const std::vector<std::string>& only) {
  Result<std::optional<std::string>> text = ReadRegularFile(planFile, kMaxPlanBytes);
  if (!text) return Failure{planFile + ": " + text.Error()};
  if (!text.Value()) return Failure{planFile + ": no such file"};
  Result<std::vector<GeneratedLevel>> levels = GenerateLevels(*text.Value());
  if (!levels) return Failure{planFile + ": " + levels.Error()};
  std::vector<std::string> written;
  for (const GeneratedLevel& level : levels.Value()) {
    // An empty `only` selects every level.
    if (!only.empty() && std::find(only.begin(), only.end(), level.name) == only.end()) continue;
    std::string path = contentRoot + "/levels/" + level.name + ".json";
    Result<std::optional<std::string>> old = ReadRegularFile(path, kMaxPlanBytes);
    // Identical files are neither rewritten nor reported. One that is absent or cannot be read
    // counts as different and goes on to the write.
    if (old && old.Value() && *old.Value() == level.text) continue;
    if (Result<void> ok = WriteFileAtomic(path, level.text); !ok)
      return Failure{path + ": " + ok.Error()};
    written.push_back(level.name + ": written");
  }
  return written;
}

}  // namespace ink::tools
