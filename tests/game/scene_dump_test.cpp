// Every game component writes all of its fields, configured and live, to the scene dump:
// the shipped templates are built, taken through a level's initialisation and dumped.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "game/camera/camera_follow.h"
#include "game/cannon/bullet_pool.h"
#include "game/cannon/cannon_controller.h"
#include "game/cannon/custom_input.h"
#include "game/cannon/particle_pool.h"
#include "game/enemies/army_container.h"
#include "game/squad/player_squad.h"
#include "game/squad/player_unit.h"
#include "game/walls/ball_painter.h"
#include "game/walls/finish.h"
#include "game/walls/wall.h"
#include "platform/content/scene_dump.h"
#include "platform/paint/floor_canvas.h"
#include "tests/game/game_fixture.h"
#include "tests/game/ui/ui_fixture.h"

namespace ink::test {
namespace {

using nlohmann::json;

// The field names each component type wrote, over every node of the dump.
void CollectFields(const json& node, std::map<std::string, std::set<std::string>>& out) {
  // Indexing the map creates the type's entry even when the component wrote no fields, so a type
  // that is present but empty can be told from one that is absent. Names from several components
  // of one type are merged: a field counts as written once a single instance wrote it.
  for (const json& c : node["components"]) {
    auto& names = out[c["type"].get<std::string>()];
    for (auto& [name, value] : c["fields"].items()) names.insert(name);
  }
  // Children are walked to any depth. The node is const, and indexing a const json object with a
  // missing key is undefined, so the dump has to write both "components" and "children" for a leaf
  // too, as empty arrays.
  for (const json& child : node["children"]) CollectFields(child, out);
}

class GameSceneDumpTest : public GameFixture {};

// Builds one scene holding the components to be checked, dumps it once at the end and looks up
// names only; the values are not compared. The test itself ticks no frame, so whatever live state
// the dump shows comes from the calls made here.
TEST_F(GameSceneDumpTest, ShowsEveryFieldOfEveryGameComponent) {
  ColorInfo green = MakeColor(ColorState::GREEN, {0, 1, 0, 1}, {}, {0, 1, 0, 1});
  // A bare node that serves three times: as the unit's slot, as the squad's start line and start
  // pose, and as the camera's target.
  NodeRef slot = scene.CreateNode("Slot");
  PlayerUnit& unit = *Get<PlayerUnit>(Spawn("prefabs/squad_unit"));
  // The empty first argument is the unit's action handler, which the squad normally supplies. Init
  // comes before OnLevelInit, the order a level uses.
  unit.Init({}, slot, green);
  unit.OnLevelInit();
  Get<Wall>(Spawn("prefabs/wall_2"))->Init(SessionInfo(green, green, {}, {}, {}));
  // The finish is kept in a variable because the army container below takes a reference to it as
  // its target, so it has to be spawned first.
  Finish& finish = *Get<Finish>(Spawn("prefabs/finish"));
  finish.Init({}, green);
  Get<ArmyContainer>(Spawn("prefabs/army_pair"))->Init({}, green, Scene::RefTo(finish));
  // Both pools name the Holder node as parent through its id. Holder is inactive, so an object
  // parented to it is inactive in the hierarchy as well, whatever its own flag says.
  NodeRef pools = SpawnText("pools", R"({"name": "Pools", "children": [
    {"name": "Holder", "id": "holder", "active": false},
    {"name": "Balls", "components": [{"type": "BulletPool", "poolCount": 2,
      "autoDestructablePrefab": "asset:prefabs/paint_ball", "parent": "#holder"}]},
    {"name": "Splashes", "components": [{"type": "ParticlePool", "poolCount": 2,
      "autoDestructablePrefab": "asset:prefabs/paint_splash", "parent": "#holder"}]}]})");
  // One object is taken from each pool and never given back, so both are still lent out when the
  // scene is dumped.
  Get<BulletPool>(pools, "Balls")->GetFromPool();
  Get<ParticlePool>(pools, "Splashes")->GetFromPool();
  NodeRef floor = Spawn("prefabs/paint_floor");
  // The ids on the two child nodes are what "#start" and "#end" resolve to, ten units apart along
  // x. The key UpgradeDicreaseCoef is the serialised name while the C++ member is
  // UpgradeDecreaseCoef, so correcting the spelling here alone would break the match.
  BallPainter& painter = *Get<BallPainter>(SpawnText("painter", R"({"name": "Painter",
    "children": [{"name": "Start", "id": "start", "position": [-5, 0, -5]},
                 {"name": "End", "id": "end", "position": [5, 0, -5]}],
    "components": [{"type": "BallPainter", "brushes": ["splat0"], "UpgradeDicreaseCoef": 4,
      "dimention": 4, "StartBound": "#start", "EndBound": "#end"}]})"));
  // The painter gets its floors by reference, which is why the paint floor is spawned before it.
  painter.InitOnLevel(green, {Scene::RefTo(*Get<FloorCanvas>(floor))});
  PlayerSquad& squad = *Get<PlayerSquad>(SpawnText("squad", R"({"name": "Squad",
    "components": [{"type": "PlayerSquad", "blastPs": "#blast", "transferTIme": 6,
      "BehindWallTransferTime": 3, "detectTime": 2, "unitPoses": ["#slot"]}],
    "children": [{"id": "blast", "name": "Blast", "instance": "asset:effects/squad_blast"},
                 {"id": "slot", "name": "Slot0"}]})"));
  // Init hands over the painter and the start line and must precede InitOnLevel. The five
  // callbacks can stay empty because the squad receives no units and StartMove is not called.
  squad.Init(Scene::RefTo(painter), slot, {}, {}, {}, {}, {});
  squad.InitOnLevel(slot, green, {});
  UiManager& ui = *Get<UiManager>(SpawnText("ui", kUiTemplate));
  // The interface is taken through its calls in the order of a game: set up, level picker built
  // for two levels, level loaded, tutorial shown, win shown. The callbacks do nothing, since no
  // button is pressed here.
  ui.Init([] {});
  ui.DebugLevelsInit(2, [](int32_t) {});
  ui.OnLevelLoad(0);
  ui.ShowTutorial(TutorialType::ExtraText, 0);
  ui.ShowComplete(WinType::Win);

  // The pad refers to ids that stand on components, not nodes, and two of them appear further down
  // in the same template, so references may point forward.
  NodeRef pad = SpawnText("pad", R"({"name": "Canvas", "components": [{"type": "Canvas"},
      {"type": "CanvasScaler", "id": "scaler"}],
    "children": [{"name": "Pad", "components": [{"type": "RectNode"}, {"type": "Image"},
      {"type": "CustomInput", "handle": "#h1", "handle2": "#h2", "canvasScaler": "#scaler"}]},
      {"name": "Handle", "components": [{"type": "RectNode", "id": "h1"}]},
      {"name": "Handle2", "components": [{"type": "RectNode", "id": "h2"}]}]})");
  // A default event is enough to put the pad into its pressed state before the dump.
  Get<CustomInput>(pad, "Pad")->OnPointerDown({});
  NodeRef cannon = scene.CreateNode("Cannon");
  // The bullet source may return null because no frame runs in which the cannon could ask for a
  // bullet.
  scene.AddComponent<CannonController>(cannon).Init([] { return nullptr; });
  NodeRef eye = scene.CreateNode("Camera");
  // The Camera is added before CameraFollow on the same node, so it is already there when the
  // follower is initialised.
  scene.AddComponent<Camera>(eye);
  scene.AddComponent<CameraFollow>(eye).Init(slot);

  // These components are dumped as the template leaves them, with no Init call. The level manager
  // starts a game on its first frame and has no references set here, so a tick added after this
  // point would run it unwired.
  SpawnText("flow", R"({"name": "Flow", "children": [
    {"name": "Level", "components": [{"type": "Level", "levelEnv": "#env"},
      {"type": "LevelEnviroment", "id": "env"}]},
    {"name": "StartZone", "components": [{"type": "StartZone"}]},
    {"name": "CutScene", "components": [{"type": "DieCutScene"}]},
    {"name": "LevelManager", "components": [{"type": "LevelManager"}]}]})");
  // Both pixelation effects point at the same PixelationPost through its component id, whereas
  // TestRoutine's "#eye" names a node. The MainCamera tag marks which of the two cameras is the
  // main one.
  SpawnText("effects", R"({"name": "Effects", "children": [
    {"name": "Eye", "id": "eye", "tag": "MainCamera", "components": [{"type": "Camera"},
      {"type": "PixelationPost", "id": "post", "_shader": "asset:shaders/pixelation"},
      {"type": "PixelSizeOscillator", "pixelCam": "#post"},
      {"type": "PixelationTransition", "pixelCam": "#post"}]},
    {"name": "Over", "components": [{"type": "Camera"}, {"type": "SnapToMainCam"}]},
    {"name": "Deco", "components": [{"type": "SimpleOscillator"}, {"type": "Rotate"},
      {"type": "TestRoutine", "tr": "#eye"}]}]})");

  std::map<std::string, std::set<std::string>> fields;
  // The dump is taken after the last spawn, or later components would be missing from it. Parsing
  // throws on malformed text, which fails the test before any field is looked up.
  const json dump = json::parse(DumpScene(scene, &content.assets()));
  for (const json& root : dump["roots"]) CollectFields(root, fields);

  // Keys are the serialised names, odd spellings included, so they must match the dump letter for
  // letter. Finish repeats the six names of WallWayPoint because fields are grouped under the
  // concrete type. A new field is not covered until it is added here, as extra names in the dump
  // go unnoticed.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"PlayerUnit",
       {"rb",
        "anim",
        "startPelvisPose",
        "isDead",
        "mainBone",
        "pushForce",
        "ActiveAtStart",
        "StartState",
        "curState",
        "TutorialCharacter",
        "target",
        "JoinSpeed",
        "mr",
        "startUncolorMaterial",
        "startRot",
        "GetArrow",
        "colorInfo",
        "DangerIndicator",
        "bones",
        "bonesRotations",
        "bonesTransforms",
        "detectTime",
        "curDetectTime",
        "startPose",
        "uncolorObjects",
        "StartAlbedo",
        "StartHDR",
        "EndAlbedo",
        "EndHDR",
        "isTransfer"}},
      {"Wall",
       {"standartMat", "mr", "lives", "curLife", "tutorialArrows", "colored", "nodes", "StartState",
        "state", "disolveState", "glowPs", "StartAlbedo", "StartHDR", "EndAlbedo", "EndHDR"}},
      {"WallWayPoint", {"isFinish", "timedelayTime", "index", "isSingle", "army", "wall"}},
      {"Bullet", {"lifeTime", "curLifeTime", "rb", "colorInfo", "mr", "fireDir"}},
      {"PaintParticle", {"lifeTime", "curLifeTime", "ps", "colorInfo"}},
      {"BulletPool", {"autoDestructablePrefab", "pool", "poolCount", "parent", "activeBulletsDic"}},
      {"ParticlePool",
       {"autoDestructablePrefab", "pool", "poolCount", "parent", "activeBulletsDic"}},
      {"BallPainter",
       {"floors", "radiusDistance", "brushSize", "startRadius", "startBrushSize", "checkSideCount",
        "brushes", "brush", "useMethodType", "erase", "layermask", "brushRatio",
        "UpgradeDicreaseCoef", "GroundMatrix", "dimention", "StartBound", "EndBound", "cellSize"}},
      {"Finish",
       {"isFinish", "timedelayTime", "index", "isSingle", "army", "wall", "playersPoints",
        "finishPs", "isFinished", "mr"}},
      {"CustomInput",
       {"snapX", "snapY", "canvas", "input", "handle", "LastEventData", "speed", "lastInput",
        "handle2", "isListening", "maxMagnitude", "canvasScaler"}},
      {"CannonController",
       {"rotspeed", "aim", "firePoint", "fireRate", "curFireTime", "shootSpeed", "startColorInfo",
        "startRot", "GetBullet", "startVector", "isListening", "aimRect", "aimRect2", "rectSpeed",
        "input"}},
      {"CameraFollow", {"target", "cam", "offset"}},
      {"UiManager",
       {"winPanel", "losePanel", "inGamePanel", "StartText", "onLevelStart", "DetectedText",
        "startPanel", "DebugButtons", "DebugLevelPlain", "levelStarted", "panelCalls"}},
      {"InGamePanel", {"levelText", "nextLevelText", "progressSlider"}},
      {"UiWinPanel", {"lvltext"}},
      {"UiLosePanel", {"lvltext"}},
      {"StartPanel",
       {"mainText", "extraText", "mainTextTutorials", "extraTextTutorials", "tutorTween"}},
      {"Enemy", {"rb",         "anim",           "startPelvisPose",
                 "isDead",     "mainBone",       "pushForce",
                 "speed",      "agent",          "target",
                 "angelBlast", "angelForm",      "startPose",
                 "col",        "angelStartPose", "followingPoint",
                 "finish",     "levelColorInfo", "angelTween",
                 "finished",   "FinishDistance"}},
      {"Army", {"enemies"}},
      {"PlayerSquad",
       {"painter", "blastPs", "transferTIme", "BehindWallTransferTime", "startPose", "isListening",
        "squad", "squadState", "playerState", "curWp", "curWall", "runTween", "detectTime",
        "curDetectTime", "unitPoses", "isWallChecking", "allunits", "startCheckPoint",
        "rotateTween"}},
      {"ArmyContainer", {"army", "target"}},
      {"LevelManager", {"cannonController", "cam",
                        "uiManager",        "pool",
                        "splashPool",       "infoCollection",
                        "wallsCollection",  "curState",
                        "curLevel",         "player",
                        "dieCutScene",      "painter",
                        "startZone",        "ambients",
                        "isListening",      "activeEnemies",
                        "EnemyDieDistance", "levelDistance",
                        "gameOver",         "currentLevelCount",
                        "levels",           "randLevels",
                        "levelinfo"}},
      {"Level",
       {"walls", "LevelState", "playerStartPose", "FinishPoint", "curWallIndex", "curWallWaypoint",
        "Ground", "surface", "data", "inkFloors", "units", "onLevelStartMoveEvents", "levelEnv"}},
      {"LevelEnviroment", {"appearedObjects"}},
      {"StartZone", {"mr", "startPoint"}},
      {"DieCutScene", {"player", "timeToDie", "cutsceneTime", "dieTween", "cutSceneTween"}},
      {"PixelationPost", {"_shader", "_cellSize", "_colorBits", "mat"}},
      {"PixelSizeOscillator", {"pixelCam", "startValue", "endValue", "speed"}},
      {"PixelationTransition", {"pixelCam", "peakCellSize", "duration", "playing"}},
      {"SnapToMainCam", {"mainCam", "thisCam"}},
      {"SimpleOscillator", {"startPosition", "endPosition", "speed"}},
      {"Rotate", {"_speed", "rotationAxis"}},
      {"TestRoutine", {"tr"}},
  };
  for (const auto& [type, names] : expected) {
    SCOPED_TRACE(type);
    // This has to be an assertion placed before the lookup: fields[type] would otherwise insert an
    // empty set and report each name of an absent type. It also ends the whole test, so types
    // later in the map are not checked after the first absent one.
    ASSERT_EQ(fields.count(type), 1u);
    // An expectation, not an assertion, so one run lists all the missing names of the type.
    for (const std::string& name : names) EXPECT_EQ(fields[type].count(name), 1u) << name;
  }
}

}  // namespace
}  // namespace ink::test
