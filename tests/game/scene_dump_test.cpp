// Every game component writes all of its fields, configured and live, to the scene dump:
// the shipped templates are built, taken through a level's initialisation and dumped.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "game/squad/player_unit.h"
#include "game/walls/finish.h"
#include "game/walls/wall.h"
#include "platform/content/scene_dump.h"
#include "tests/game/game_fixture.h"

namespace ink::test {
namespace {

using nlohmann::json;

// The field names each component type wrote, over every node of the dump.
void CollectFields(const json& node, std::map<std::string, std::set<std::string>>& out) {
  for (const json& c : node["components"]) {
    auto& names = out[c["type"].get<std::string>()];
    for (auto& [name, value] : c["fields"].items()) names.insert(name);
  }
  for (const json& child : node["children"]) CollectFields(child, out);
}

class GameSceneDumpTest : public GameFixture {};

TEST_F(GameSceneDumpTest, ShowsEveryFieldOfEveryGameComponent) {
  ColorInfo green = MakeColor(ColorState::GREEN, {0, 1, 0, 1}, {}, {0, 1, 0, 1});
  NodeRef slot = scene.CreateNode("Slot");
  PlayerUnit& unit = *Get<PlayerUnit>(Spawn("prefabs/squad_unit"));
  unit.Init({}, slot, green);
  unit.OnLevelInit();
  Get<Wall>(Spawn("prefabs/wall_2"))->Init(SessionInfo(green, green, {}, {}, {}));
  Finish& finish = *Get<Finish>(Spawn("prefabs/finish"));
  finish.Init({}, green);

  std::map<std::string, std::set<std::string>> fields;
  const json dump = json::parse(DumpScene(scene, &content.assets()));
  for (const json& root : dump["roots"]) CollectFields(root, fields);

  const std::map<std::string, std::vector<std::string>> expected = {
      {"PlayerUnit",
       {"rb", "anim", "startPelvisPose", "isDead", "mainBone", "pushForce", "ActiveAtStart",
        "StartState", "curState", "TutorialCharacter", "target", "JoinSpeed", "mr",
        "startUncolorMaterial", "startRot", "GetArrow", "colorInfo", "DangerIndicator", "bones",
        "bonesRotations", "bonesTransforms", "detectTime", "curDetectTime", "startPose",
        "uncolorObjects", "StartAlbedo", "StartHDR", "EndAlbedo", "EndHDR", "isTransfer"}},
      {"Wall",
       {"standartMat", "mr", "lives", "curLife", "tutorialArrows", "colored", "nodes",
        "StartState", "state", "disolveState", "glowPs", "StartAlbedo", "StartHDR", "EndAlbedo",
        "EndHDR"}},
      {"WallWayPoint", {"isFinish", "timedelayTime", "index", "isSingle", "wall"}},
      {"Finish",
       {"isFinish", "timedelayTime", "index", "isSingle", "wall", "playersPoints", "finishPs",
        "isFinished", "mr"}},
  };
  for (const auto& [type, names] : expected) {
    SCOPED_TRACE(type);
    ASSERT_EQ(fields.count(type), 1u);
    for (const std::string& name : names) EXPECT_EQ(fields[type].count(name), 1u) << name;
  }
}

}  // namespace
}  // namespace ink::test
