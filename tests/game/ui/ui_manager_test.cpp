// The level interface on a small canvas with the real UI and tweens: what a level load shows,
// the first tap, the outcome panels on real time and their scaling, the debug picker, and a
// level load wiping an outcome that is shown or still to come.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/content/scene_dump.h"
#include "tests/game/ui/ui_fixture.h"

namespace ink::test {
namespace {

float CircOut(float t) {
  return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
}

struct Outcome {
  WinType type;
  float delay;
  const char* panel;  // the one that opens
  const char* other;  // the one that stays hidden
  bool detected;      // the detection text shows at once
  const char* said;   // what the event stream heard, in order
};
const Outcome kOutcomes[] = {
    {WinType::Win, 2.0f, "Win", "Lose", false, "win"},
    {WinType::Lose, 1.0f, "Lose", "Win", false, "lose"},
    {WinType::LoseCutScene, 3.0f, "Lose", "Win", true, "detected lose"},
};

using UiManagerTest = UiTest;

TEST_F(UiManagerTest, ALevelLoadShowsItsNumbersAndTheStartPrompt) {
  struct Case {
    int32_t lvl;
    const char *level, *next, *win, *lose, *main;
  };
  for (const Case& c :
       {Case{0, "1", "2", "LEVEL 1 COMPLETE", "LEVEL 1 FAIL", "DRAG TO AIM"},
        Case{9, "10", "11", "LEVEL 10 COMPLETE", "LEVEL 10 FAIL", "PAINT THE WALLS"}}) {
    SCOPED_TRACE(c.lvl);
    ui->Init([] {});
    ui->OpenLevelsPanel(true);
    ui->OnLevelStart();
    ui->ListenProgression(0.7f);
    EXPECT_EQ(Get<Image>(root, "InGame/Bar")->FillAmount(), 0.7f);
    ui->ShowComplete(WinType::LoseCutScene);
    ui->OnLevelLoad(c.lvl);
    EXPECT_EQ(TextOf("InGame/Level"), c.level);
    EXPECT_EQ(TextOf("InGame/Next"), c.next);
    EXPECT_EQ(TextOf("Win/Title"), c.win);
    EXPECT_EQ(TextOf("Lose/Title"), c.lose);
    EXPECT_EQ(Get<Image>(root, "InGame/Bar")->FillAmount(), 0.0f);
    EXPECT_TRUE(Shown("Start"));
    EXPECT_FALSE(ui->levelStarted);
    EXPECT_FALSE(Shown("Picker"));
    EXPECT_FALSE(Shown("Detected"));
    EXPECT_FALSE(Shown("Win"));
    EXPECT_FALSE(Shown("Lose"));
    EXPECT_EQ(TextOf("Tutorial/Main"), c.main);
  }
}

TEST_F(UiManagerTest, OnlyTheFirstTapOfALevelStartsIt) {
  int starts = 0;
  ui->Init([&] { ++starts; });
  ui->OnLevelLoad(0);
  ui->OnLevelStart();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(ui->levelStarted);
  EXPECT_FALSE(Shown("Start"));
  ui->OnLevelStart();
  EXPECT_EQ(starts, 1);
  ui->OnLevelLoad(0);
  EXPECT_TRUE(Shown("Start"));
  ui->OnLevelStart();
  EXPECT_EQ(starts, 2);
}

TEST_F(UiManagerTest, AnOutcomeOpensItsPanelAfterItsDelayInRealTime) {
  for (const Outcome& o : kOutcomes) {
    SCOPED_TRACE(NameOf(o.type));
    ui->Init({});
    ui->OnLevelLoad(0);
    opened.clear();
    Pause();
    ui->ShowComplete(o.type);
    EXPECT_EQ(Shown("Detected"), o.detected);
    Run(o.delay - 0.05f);
    EXPECT_FALSE(Shown(o.panel));
    Run(0.1f);
    EXPECT_TRUE(Shown(o.panel));
    EXPECT_FALSE(Shown(o.other));
    EXPECT_EQ(Shown("Detected"), o.detected);
    Run(0.3f);
    EXPECT_EQ(ScaleOf(o.panel), 1.0f) << "the scale-in runs on real time too";
    std::string heard;
    for (const std::string& panel : opened) heard += (heard.empty() ? "" : " ") + panel;
    EXPECT_EQ(heard, o.said);
    scene.time().SetTimeScale(1.0f);
  }
}

TEST_F(UiManagerTest, APanelScalesInAlongACircularEaseOut) {
  ui->Init({});
  Pause();
  UiWinPanel& win = *Get<UiWinPanel>(root, "Win");
  win.OpenPanel();
  EXPECT_TRUE(Shown("Win"));
  EXPECT_EQ(NodeAt(root, "Win").LocalScale(), Vec3(0.0f));
  for (int frame = 1; frame <= 18; ++frame) {
    scene.Tick(kFrame);
    float t = std::min(1.0f, frame * kFrame / OutcomePanel::kScaleTime);
    EXPECT_NEAR(ScaleOf("Win"), CircOut(t), 1e-4f) << "frame " << frame;
    EXPECT_EQ(NodeAt(root, "Win").LocalScale().y, ScaleOf("Win"));
  }
  EXPECT_EQ(NodeAt(root, "Win").LocalScale(), Vec3(1.0f));
}

TEST_F(UiManagerTest, ClosingScalesAPanelOutAndThenHidesIt) {
  for (const char* path : {"Win", "Lose"}) {
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(std::string(path) + (smooth ? " smooth" : ""));
      OutcomePanel& panel = *Get<OutcomePanel>(root, path);
      auto close = [&] { smooth ? panel.ClosePanelSmooth() : panel.ClosePanel(); };
      panel.OpenPanel();
      Run(0.5f);
      close();
      Run(0.15f);
      EXPECT_TRUE(Shown(path));
      EXPECT_NEAR(ScaleOf(path), 1.0f - CircOut(0.5f), 1e-3f);
      Run(0.16f);
      EXPECT_FALSE(Shown(path));
      EXPECT_EQ(NodeAt(root, path).LocalScale(), Vec3(0.0f));

      // Opened again while closing: the close must not hide it when its time is up.
      panel.OpenPanel();
      Run(0.5f);
      close();
      Run(0.1f);
      panel.OpenPanel();
      Run(0.5f);
      EXPECT_TRUE(Shown(path));
      EXPECT_EQ(ScaleOf(path), 1.0f);
      panel.Hide();
    }
  }
}

TEST_F(UiManagerTest, ThePickerNamesItsButtonsAndStartsTheirLevels) {
  ui->Init({});
  std::vector<int32_t> started;
  ui->DebugLevelsInit(3, [&](int32_t lvl) { started.push_back(lvl); });
  EXPECT_FALSE(Shown("Picker"));
  const char* buttons[] = {"Picker/B0", "Picker/B1", "Picker/B2", "Picker/B3", "Picker/B4"};
  EXPECT_EQ(TextOf("Picker/B0/Caption"), "LEVEL 1");
  EXPECT_EQ(TextOf("Picker/B1/Caption"), "LEVEL 2");
  EXPECT_EQ(TextOf("Picker/B2"), "LEVEL 3");  // a label on the button's own node
  EXPECT_EQ(TextOf("Picker/B3/Caption"), "");

  ui->OpenLevelsPanel(true);
  for (const char* button : buttons) Tap(button);
  EXPECT_EQ(started, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(Shown("Picker/B3"));
  EXPECT_FALSE(Shown("Picker/B4"));
  ui->OpenLevelsPanel(false);
  EXPECT_FALSE(Shown("Picker"));

  // More levels than buttons: the picker offers the buttons it has.
  started.clear();
  ui->DebugLevelsInit(7, [&](int32_t lvl) { started.push_back(lvl); });
  ui->OpenLevelsPanel(true);
  Tap("Picker/B4");
  EXPECT_EQ(TextOf("Picker/B4/Caption"), "LEVEL 5");
  EXPECT_EQ(started, std::vector<int32_t>{4});
}

TEST_F(UiManagerTest, ALevelLoadWipesAnOutcomeShownOrStillToCome) {
  for (const Outcome& o : kOutcomes) {
    SCOPED_TRACE(NameOf(o.type));
    ui->Init({});
    ui->OnLevelLoad(0);
    // Mid scale-in: hidden at once, and the rest of the scale-in does not bring it back.
    ui->ShowComplete(o.type);
    Run(o.delay + 0.1f);
    ASSERT_TRUE(Shown(o.panel));
    ASSERT_LT(ScaleOf(o.panel), 1.0f);
    ui->OnLevelLoad(1);
    EXPECT_EQ(Tweens::Of(scene).ActiveCount(), 0u) << "nothing of the last level still runs";
    EXPECT_FALSE(Shown("Win"));
    EXPECT_FALSE(Shown("Lose"));
    EXPECT_FALSE(Shown("Detected"));
    Run(1.0f);
    EXPECT_FALSE(Shown(o.panel));

    // Still pending: it never opens over the new level.
    ui->ShowComplete(o.type);
    Run(o.delay - 0.5f);
    opened.clear();
    ui->OnLevelLoad(2);
    EXPECT_EQ(Tweens::Of(scene).ActiveCount(), 0u);
    Run(o.delay + 1.0f);
    EXPECT_FALSE(Shown("Win"));
    EXPECT_FALSE(Shown("Lose"));
    EXPECT_TRUE(opened.empty());
  }
}

TEST_F(UiManagerTest, TheDumpShowsWhatIsStillToCome) {
  auto fieldsOf = [&](const char* type) {
    nlohmann::json dump = nlohmann::json::parse(DumpScene(scene));
    for (const nlohmann::json& c : dump["roots"][0]["components"])
      if (c["type"] == type) return c["fields"];
    for (const nlohmann::json& child : dump["roots"][0]["children"])
      for (const nlohmann::json& c : child["components"])
        if (c["type"] == type) return c["fields"];
    return nlohmann::json();
  };
  EXPECT_EQ(fieldsOf("UiManager")["onLevelStart"], false);
  ui->Init([] {});
  ui->OnLevelLoad(0);
  ui->OnLevelStart();
  ui->ShowTutorial(TutorialType::ExtraText, 0);
  ui->ShowComplete(WinType::Win);
  nlohmann::json manager = fieldsOf("UiManager");
  EXPECT_EQ(manager["onLevelStart"], true);
  EXPECT_EQ(manager["levelStarted"], true);
  EXPECT_EQ(manager["panelCalls"], 1);
  EXPECT_EQ(fieldsOf("StartPanel")["tutorTween"], true);
  Run(2.1f);
  EXPECT_EQ(fieldsOf("UiManager")["panelCalls"], 0);
  EXPECT_EQ(fieldsOf("StartPanel")["tutorTween"], false);
}

// The lose card says why: the detection is always "spotted"; a plain loss is the squad lost on
// bare ground unless the level manager said an enemy got to the finish first; a level load
// forgets what was said for the level before.
TEST_F(UiManagerTest, TheLoseCardSaysWhyTheLevelWasLost) {
  struct Case {
    bool enemyFirst;
    WinType outcome;
    const char* reads;
  };
  for (const Case& c :
       {Case{false, WinType::Lose, "BARE GROUND"}, Case{true, WinType::Lose, "ENEMY FIRST"},
        Case{true, WinType::LoseCutScene, "SPOTTED"},
        Case{false, WinType::LoseCutScene, "SPOTTED"}}) {
    SCOPED_TRACE(c.reads);
    ui->OnLevelLoad(0);
    if (c.enemyFirst) ui->SetLoseReason(LoseReason::EnemyFinished);
    ui->ShowComplete(c.outcome);
    Run(3.5f);
    ASSERT_TRUE(Shown("Lose"));
    EXPECT_EQ(TextOf("Lose/Reason"), c.reads);
  }
  ui->SetLoseReason(LoseReason::EnemyFinished);
  ui->OnLevelLoad(1);
  ui->ShowComplete(WinType::Lose);
  Run(1.5f);
  EXPECT_EQ(TextOf("Lose/Reason"), std::string("BARE GROUND"));
}

// Both cards take the level's colour (each keeps its own opacity), and the open panel's button
// pulses on real time, a paused game too, between its size and a little larger.
TEST_F(UiManagerTest, TheCardsTakeTheLevelsColourAndTheButtonPulses) {
  ui->SetLevelColor({0.2f, 0.5f, 0.9f, 1.0f});
  EXPECT_EQ(Get<Image>(root, "Win/Card")->color, (Rgba{0.2f, 0.5f, 0.9f, 0.9f}));
  EXPECT_EQ(Get<Image>(root, "Lose/Card")->color, (Rgba{0.2f, 0.5f, 0.9f, 1.0f}));
  Pause();
  ui->ShowComplete(WinType::Win);
  Run(2.5f);
  ASSERT_TRUE(Shown("Win"));
  float smallest = 2.0f, largest = 0.0f;
  for (int frame = 0; frame < 90; ++frame) {
    scene.Tick(kFrame);
    smallest = std::min(smallest, ScaleOf("Win/Next"));
    largest = std::max(largest, ScaleOf("Win/Next"));
  }
  EXPECT_NEAR(smallest, 1.0f, 0.01f);
  EXPECT_NEAR(largest, 1.0f + OutcomePanel::kPulseScale, 0.01f);
}

}  // namespace
}  // namespace ink::test
