// The screen-space interface of a level: level labels and progress bar, the start prompt
// until the first tap, the tutorial texts, the detection text, the outcome panels after their
// delay, and a debug picker of numbered buttons that jumps to any level. The level manager
// drives it; it calls back only through onLevelStart and the picker's StartLevel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/types.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/start_panel.h"
#include "game/ui/ui_lose_panel.h"
#include "game/ui/ui_win_panel.h"
#include "platform/scene/component.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace ink {

class UiManager : public Component {
  INK_COMPONENT(UiManager)
 public:
  // Seconds of real time from an outcome to its panel.
  static constexpr float kWinPanelDelay = 2.0f;
  static constexpr float kLosePanelDelay = 1.0f;
  static constexpr float kCutScenePanelDelay = 3.0f;  // the detection text shows meanwhile

  Ref<UiWinPanel> winPanel;
  Ref<UiLosePanel> losePanel;
  Ref<InGamePanel> inGamePanel;
  NodeRef StartText;  // the start prompt, from level load to the first tap
  std::function<void()> onLevelStart;
  Ref<Label> DetectedText;
  Ref<StartPanel> startPanel;
  // At least one per level; each has its label on its node or below it.
  std::vector<Ref<Button>> DebugButtons;
  NodeRef DebugLevelPlain;  // the picker panel holding the buttons
  // Run after a pick has loaded its level, as a button runs its onClick: the look of the
  // change (the screen transition NEXT and RETRY play), so it starts from the new level.
  std::vector<ButtonCall> onLevelPicked;
  bool levelStarted = false;
  // Panel openings ShowComplete has scheduled; a level load drops those still pending.
  std::vector<TweenHandle> panelCalls;

  void Fields(FieldVisitor& v) override;
  // For the scene's controls: "OpenLevelsPanel" (argument 1 shows the picker, 0 hides it).
  std::span<const ComponentAction> Actions() const override;

  void Init(std::function<void()> onLevelStart);
  // Once per game start: handlers are added, never replaced.
  void DebugLevelsInit(int32_t lvls, const std::function<void(int32_t)>& StartLevel);
  void OpenLevelsPanel(bool val);
  // Every level load and restart: back to the prompt, everything of the last outcome gone.
  void OnLevelLoad(int32_t lvl);
  // On every press of the pointer; only the first of a level starts it.
  void OnLevelStart();
  void ShowComplete(WinType winType);
  // Before a Lose outcome: what the lose panel says it was. A level load sets it back to the
  // squad lost on bare ground; a detection always reads as spotted.
  void SetLoseReason(LoseReason reason);
  // At every level load: the outcome cards take the level's colour.
  void SetLevelColor(Rgba color);
  void ShowTutorial(TutorialType type, int32_t lvlCount);
  // A level's own main tutorial text, over the one OnLevelLoad set.
  void ShowMainText(const std::string& text);
  void ListenProgression(float val);

 protected:
  // Reports an onLevelPicked call that cannot run, as a button does its onClick.
  void Awake() override;

 private:
  void OpenAfter(float seconds, Ref<OutcomePanel> panel);
  void CancelPanelCalls();
  void HidePanels();
  void SetShown(NodeRef node, bool shown);
  void SetDetectedShown(bool shown);

  LoseReason loseReason_ = LoseReason::SquadLost;
};

}  // namespace ink
