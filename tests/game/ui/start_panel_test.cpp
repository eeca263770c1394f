// The tutorial texts through the level interface: the main text per level, the extra text's
// two seconds of real time, and a level load or a new extra text taking over from its timer.
#include <gtest/gtest.h>

#include "game/ui/start_panel.h"
#include "tests/game/ui/ui_fixture.h"

namespace ink::test {
namespace {

using StartPanelTest = UiTest;

TEST_F(StartPanelTest, EachLevelGetsItsMainTextAndLaterLevelsTheLast) {
  const char* expected[] = {"DRAG TO AIM",     "HOLD TO FIRE",    "PAINT THE WALLS",
                            "PAINT THE WALLS", "PAINT THE WALLS", "PAINT THE WALLS"};
  ui->Init({});
  for (int32_t lvl = 5; lvl >= 0; --lvl) {
    ui->OnLevelLoad(lvl);
    EXPECT_EQ(TextOf("Tutorial/Main"), expected[lvl]) << lvl;
  }
}

TEST_F(StartPanelTest, TheFirstLevelsShowTheirExtraTextForTwoSeconds) {
  struct Case {
    int32_t lvl;
    const char* text;  // null: none for this level
  };
  ui->Init({});
  Pause();
  for (const Case& c : {Case{0, "GO!"}, {1, "KEEP GOING!"}, {2, nullptr}, {7, nullptr}}) {
    SCOPED_TRACE(c.lvl);
    ui->OnLevelLoad(c.lvl);
    if (!c.text) ui->ShowTutorial(TutorialType::ExtraText, 0);  // shown, to see it go
    ui->ShowTutorial(TutorialType::ExtraText, c.lvl);
    EXPECT_EQ(Shown("Tutorial/Extra"), c.text != nullptr);
    if (!c.text) continue;
    EXPECT_EQ(TextOf("Tutorial/Extra"), c.text);
    Run(1.95f);
    EXPECT_TRUE(Shown("Tutorial/Extra"));
    Run(0.1f);
    EXPECT_FALSE(Shown("Tutorial/Extra"));
  }
}

TEST_F(StartPanelTest, ALevelLoadOrANewExtraTextTakesOverFromThePendingHide) {
  ui->Init({});
  Pause();
  StartPanel& tutorial = *Get<StartPanel>(root, "Tutorial");
  for (bool reload : {true, false}) {
    SCOPED_TRACE(reload ? "level load" : "new extra text");
    ui->OnLevelLoad(0);
    ui->ShowTutorial(TutorialType::ExtraText, 0);
    Run(1.5f);
    TweenHandle old = tutorial.tutorTween;
    if (reload) {
      ui->OnLevelLoad(1);
      EXPECT_FALSE(Shown("Tutorial/Extra"));
      EXPECT_FALSE(Tweens::Of(scene).IsActive(old));
    }
    ui->ShowTutorial(TutorialType::ExtraText, 1);
    EXPECT_FALSE(Tweens::Of(scene).IsActive(old));
    Run(1.0f);  // past the old timer's end
    EXPECT_TRUE(Shown("Tutorial/Extra"));
    EXPECT_EQ(TextOf("Tutorial/Extra"), "KEEP GOING!");
    Run(1.1f);
    EXPECT_FALSE(Shown("Tutorial/Extra"));
  }
}

}  // namespace
}  // namespace ink::test
