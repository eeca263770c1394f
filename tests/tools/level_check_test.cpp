// The content checker over a small level of its own beside the shipped scene: each case
// breaks one thing in the level or in the scene, and the report must name it.
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/content_fixture.h"

namespace ink::test {
namespace {

// Fit to play: two walls in route order, a floor, a unit, the finish.
constexpr const char* kTinyLevel = R"({
  "name": "Tiny",
  "components": [
    {"type": "Level", "walls": ["#w0", "#w1"], "LevelState": "BLUE", "playerStartPose": "#start",
     "FinishPoint": "#finish", "Ground": [], "surface": "#nav", "data": "asset:tiny",
     "inkFloors": ["#f0"], "units": ["#u0"]},
    {"type": "NavSurface", "id": "nav"}
  ],
  "children": [
    {"name": "PlayerStart", "id": "start"},
    {"name": "Floor0", "id": "f0", "instance": "asset:prefabs/paint_floor", "position": [0, 0, 5]},
    {"name": "Wall0", "id": "w0", "instance": "asset:prefabs/wall_1", "position": [0, 0, 5]},
    {"name": "Wall1", "id": "w1", "instance": "asset:prefabs/wall_2", "position": [0, 0, 10]},
    {"name": "Member0", "id": "u0", "instance": "asset:prefabs/squad_unit", "position": [0, 0, -1]},
    {"name": "Finish", "id": "finish", "instance": "asset:prefabs/finish", "position": [0, 0, 15]}
  ]
})";

// Relies on Level being the first component, as in kTinyLevel. The reference lets callers edit the
// document in place.
Json& LevelOf(Json& level) {
  return level["components"][0];
}
// The scene must hold a LevelManager, as ComponentIn returns null without one. The palette is an
// object keyed by colour name.
Json& PaletteOf(Json& scene) {
  return (*ComponentIn(scene, "LevelManager"))["infoCollection"];
}

// The tiny level run by a single runner, which finds the scene's painter by name.
void MakeSolo(Json& l) {
  // The @ form names a node of the main scene, where # is an id within the level.
  l["children"].push_back(Json::parse(R"({"name": "Runner", "id": "runner",
      "instance": "asset:prefabs/runner",
      "overrides": {"RunningPlayer": {"painter": "@Painter"}}})"));
  // Counting from 0: PlayerStart, Floor0, Wall0, Wall1, Member0. The runner was added at the end,
  // so index 4 still holds Member0.
  l["children"].erase(4);  // the squad's member
  // The list has to be emptied as well: its "#u0" now points at nothing, and a solo level with
  // units is a problem in itself.
  LevelOf(l)["units"] = Json::array();
  LevelOf(l)["runner"] = "#runner";
}

struct Case {
  const char* name;
  // Edits to the parsed level and scene before they are written; left empty, that document keeps
  // its starting content.
  std::function<void(Json& level)> level;
  std::function<void(Json& scene)> scene;
  // Each string need only be part of a report line, but the number of lines must match. Erasing
  // BLUE from the palette expects two: the palette lacks it, and the level's LevelState still asks
  // for it.
  std::vector<std::string> expected;  // one line each, in any order; none: a clean report
};

class LevelCheck : public ContentFixture {};

// Every row writes its own tiny.json, edits the scene copy if asked, validates just that level and
// compares the report. The last row's index 12 is that of an appended entry, so it holds only
// while the shipped scene lists 12 random levels.
TEST_F(LevelCheck, ReportsEachFaultByFileNodeAndField) {
  const std::string at = "levels/tiny.json: node \"Tiny\": Level.";
  const Case cases[] = {
      {"clean", {}, {}, {}},
      {"wall without waypoints",
       [](Json& l) {
         // Placed at z 12, beyond Wall1 at 10, and added to walls below, so neither the route
         // order nor a missing entry adds a second problem.
         l["children"].push_back(
             Json::parse(R"({"name": "Wall2", "id": "w2", "position": [0, 0, 12],
             "components": [{"type": "Wall", "nodes": []}]})"));
         LevelOf(l)["walls"].push_back("#w2");
       },
       {},
       {"levels/tiny.json: node \"Tiny/Wall2\": Wall.nodes: the wall has no waypoint"}},
      {"unset waypoint",
       [](Json& l) {
         // One null entry is a waypoint slot left unset, reported by its index, unlike the empty
         // list in the row above.
         l["children"].push_back(
             Json::parse(R"({"name": "Wall2", "id": "w2", "position": [0, 0, 12],
             "components": [{"type": "Wall", "nodes": [null]}]})"));
         LevelOf(l)["walls"].push_back("#w2");
       },
       {},
       {"node \"Tiny/Wall2\": Wall.nodes[0]: unset"}},
      {"walls out of route order",
       [](Json& l) {
         // Two plain strings in braces become a JSON array; the library builds an object only from
         // pairs whose first element is a string. Both walls stay listed, so only their order is
         // wrong.
         LevelOf(l)["walls"] = {"#w1", "#w0"};
       },
       {},
       {at + "walls: not in route order: [0] \"Tiny/Wall1\" at z 10 comes before [1] "
             "\"Tiny/Wall0\" at z 5"}},
      {"dangling reference",
       [](Json& l) { LevelOf(l)["walls"].push_back("#nope"); },
       {},
       {"levels/tiny.json: node \"Tiny\": Level.walls[2]: expected a Wall reference, got \"#nope\" "
        "(no such id)"}},
      {"no Level on the root",
       [](Json& l) { l["components"].erase(0); },
       {},
       {"levels/tiny.json: node \"Tiny\": no Level component on the root"}},
      {"unset fields",
       [](Json& l) {
         for (const char* field : {"playerStartPose", "FinishPoint", "surface", "data"})
           LevelOf(l)[field] = nullptr;
       },
       {},
       {at + "playerStartPose: unset", at + "FinishPoint: unset", at + "surface: unset",
        at + "data: unset, expected asset:tiny"}},
      {"another level's navmesh",
       [](Json& l) { LevelOf(l)["data"] = "asset:level01"; },
       {},
       {at + "data: names asset:level01, not this level's own asset:tiny"}},
      {"wall missing from the list",
       [](Json& l) { LevelOf(l)["walls"] = {"#w0"}; },
       {},
       {at + "walls: misses \"Tiny/Wall1\""}},
      {"floor missing from the list",
       [](Json& l) { LevelOf(l)["inkFloors"] = Json::array(); },
       {},
       {at + "inkFloors: misses \"Tiny/Floor0\""}},
      {"unit listed twice",
       [](Json& l) {
         LevelOf(l)["units"] = {"#u0", "#u0"};
       },
       {},
       {at + "units: \"Tiny/Member0\" is listed 2 times"}},
      {"inactive wall listed",
       [](Json& l) { l["children"][3]["active"] = false; },
       {},
       {at + "walls: \"Tiny/Wall1\" is listed but not on an active node"}},
      {"too many units for the slots",
       [](Json& l) {
         // A second unit alone need not overflow the squad, so the scene edit also cuts its slots
         // to one: 2 units against 1 slot.
         l["children"].push_back(Json::parse(R"({"name": "Member1", "id": "u1",
             "instance": "asset:prefabs/squad_unit", "position": [1, 0, -1]})"));
         LevelOf(l)["units"].push_back("#u1");
       },
       [](Json& s) { (*ComponentIn(s, "PlayerSquad"))["unitPoses"] = {"#slot0"}; },
       {at + "units: 2 units, but the squad \"Main/Game/Squad\" has only 1 slots"}},
      {"a solo level with a squad character and a runner blind to the ground",
       [](Json& l) {
         // Unlike MakeSolo, this leaves the painter override out and keeps Member0 in units, so
         // two separate problems are expected.
         l["children"].push_back(Json::parse(R"({"name": "Runner", "id": "runner",
             "instance": "asset:prefabs/runner"})"));
         LevelOf(l)["runner"] = "#runner";
       },
       {},
       {"levels/tiny.json: node \"Tiny/Runner\": RunningPlayer.painter: unset",
        at + "units: 1 unit(s) on a solo level"}},
      {"a solo level fit to play", MakeSolo, {}, {}},
      {"a name the main scene holds twice",
       [](Json& l) { MakeSolo(l); },
       [](Json& s) { s["children"].push_back(Json::parse(R"({"name": "Painter"})")); },
       {"levels/tiny.json: node \"Tiny/Runner\": \"@Painter\" names 2 nodes of the main scene, "
        "\"Main/Game/Painter\" and \"Main/Painter\""}},
      {"a node of the level named like one of the main scene's it refers to",
       [](Json& l) {
         MakeSolo(l);
         // The clashing Painter sits one level down inside Decor, so the search for the name has
         // to go deeper than the root's own children.
         l["children"].push_back(
             Json::parse(R"({"name": "Decor", "children": [{"name": "Painter"}]})"));
       },
       {},
       {"levels/tiny.json: node \"Tiny/Runner\": \"@Painter\" is also the name of the level's own "
        "\"Tiny/Decor/Painter\""}},
      {"palette missing a colour",
       {},
       [](Json& s) { PaletteOf(s).erase("PINK"); },
       {"scene.json: node \"Main/Game/LevelManager\": LevelManager.infoCollection: no entry for "
        "PINK"}},
      {"level colour missing from the palette",
       {},
       [](Json& s) { PaletteOf(s).erase("BLUE"); },
       {"LevelManager.infoCollection: no entry for BLUE",
        at + "LevelState: BLUE is not in the palette"}},
      {"palette entry of another colour",
       {},
       [](Json& s) { PaletteOf(s)["GREEN"]["color"] = "BLUE"; },
       {"LevelManager.infoCollection.GREEN.color: is BLUE, expected GREEN"}},
      {"palette material unset",
       {},
       [](Json& s) {
         // A null field and a missing one count alike as unset.
         PaletteOf(s)["ORANGE"]["fogMaterial"] = nullptr;
         PaletteOf(s)["YELLOW"].erase("colorMat");
       },
       {"LevelManager.infoCollection.ORANGE.fogMaterial: unset",
        "LevelManager.infoCollection.YELLOW.colorMat: unset"}},
      {"a key beyond the palette",
       {},
       [](Json& s) {
         // A copy of a complete entry, so that only the key is at fault; its colour is changed to
         // agree with that key, and GREEN itself stays untouched.
         Json extra = PaletteOf(s)["GREEN"];
         extra["color"] = "NONE";
         PaletteOf(s)["NONE"] = extra;
       },
       {"LevelManager.infoCollection: NONE is not a palette colour"}},
      {"one random level",
       {},
       [](Json& s) { (*ComponentIn(s, "LevelManager"))["randLevels"] = {"asset:levels/random01"}; },
       {"LevelManager.randLevels: holds 1 level(s)"}},
      {"unset level entry",
       {},
       [](Json& s) { (*ComponentIn(s, "LevelManager"))["levels"][0] = nullptr; },
       {"LevelManager.levels[0]: unset"}},
      {"listed level that does not exist",
       {},
       [](Json& s) {
         (*ComponentIn(s, "LevelManager"))["randLevels"].push_back("asset:levels/gone");
       },
       {"LevelManager.randLevels[12]: asset:levels/gone is damaged ("}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsed afresh for each row, so edits never pile up.
    Json level = Json::parse(kTinyLevel);
    // Calling an empty std::function throws, hence the test before the call.
    if (c.level) c.level(level);
    WriteLevel("tiny", level.dump(2));
    if (c.scene) EditScene(c.scene);
    std::vector<std::string> problems = Validate({"tiny"});
    // Substrings alone would let extra report lines through; the count catches them. EXPECT rather
    // than ASSERT keeps the loop going to the scene reset and the later rows.
    EXPECT_EQ(problems.size(), c.expected.size()) << Joined(problems);
    for (const std::string& part : c.expected) {
      EXPECT_TRUE(AnyContains(problems, part)) << part << "\n" << Joined(problems);
    }
    // Each case breaks one thing; the next starts from the shipped scene again.
    std::filesystem::copy_file(std::string(INK_SOURCE_CONTENT_DIR) + "/scene.json",
                               dir / "scene.json",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(LevelCheck, ShippedContentIsClean) {
  // Reads the shipped folder itself rather than the fixture's scratch copy.
  std::vector<std::string> problems = tools::Validate(INK_SOURCE_CONTENT_DIR, {});
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST_F(LevelCheck, RefusesLevelNamesOutsideTheLevelsFolder) {
  // From levels/ this path leads to scene.json, which exists, so the refusal has to come from the
  // name and not from a file that cannot be found.
  std::vector<std::string> problems = Validate({"../scene"});
  ASSERT_EQ(problems.size(), 1u) << Joined(problems);
  EXPECT_NE(problems[0].find("not a safe content name"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace ink::test
