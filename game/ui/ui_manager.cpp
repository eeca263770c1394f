/*
 * Switches a level's interface between its prompt, play and outcome states by passing each change
 * on to the panels. OnLevelLoad resets everything, the first OnLevelStart after it hides the
 * prompt and fires the callback, and ShowComplete schedules an outcome panel. The scheduled
 * openings live in panelCalls, so that the next load can cancel them. References are looked up at
 * each use, and a panel the scene lacks is skipped.
 */
#include "game/ui/ui_manager.h"

#include <algorithm>
#include <string>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/events.h"
#include "platform/services/log.h"

namespace ink {

void UiManager::Fields(FieldVisitor& v) {
  v("winPanel", winPanel);
  v("losePanel", losePanel);
  v("inGamePanel", inGamePanel);
  v("StartText", StartText);
  if (!v.IsReading()) {
    // A callback has no value to show; whether Init installed one does.
    bool installed = bool(onLevelStart);
    v("onLevelStart", installed);
  }
  v("DetectedText", DetectedText);
  v("startPanel", startPanel);
  v("DebugButtons", DebugButtons);
  v("DebugLevelPlain", DebugLevelPlain);
  v("onLevelPicked", onLevelPicked);
  if (!v.IsReading()) {
    v("levelStarted", levelStarted);
    // The openings still to come.
    int32_t pending =
        int32_t(std::count_if(panelCalls.begin(), panelCalls.end(),
                              [&](TweenHandle h) { return Tweens::Of(scene()).IsActive(h); }));
    v("panelCalls", pending);
  }
}

void UiManager::Awake() {
  // This only logs: a faulty entry stays in the list, and a pick still reaches it.
  for (size_t i = 0; i < onLevelPicked.size(); ++i) {
    std::string problem = onLevelPicked[i].Problem(scene());
    if (!problem.empty())
      scene().log().Error("ui", "onLevelPicked[" + std::to_string(i) + "]: " + problem);
  }
}

std::span<const ComponentAction> UiManager::Actions() const {
  static constexpr ComponentAction kActions[] = {
      {"OpenLevelsPanel",
       [](Component& self, int32_t show) { static_cast<UiManager&>(self).OpenLevelsPanel(show); }},
  };
  return kActions;
}

void UiManager::Init(std::function<void()> onLevelStart_) {
  SetShown(DebugLevelPlain, false);
  // The callback is kept across level loads; OnLevelLoad does not touch it.
  onLevelStart = std::move(onLevelStart_);
  if (InGamePanel* panel = scene().Get(inGamePanel)) panel->Reset();
  HidePanels();
}

void UiManager::DebugLevelsInit(int32_t lvls, const std::function<void(int32_t)>& StartLevel) {
  // Every button is hidden first, so those beyond the level count stay hidden. With 8 buttons and
  // 5 levels, buttons 0 to 4 come back.
  for (Ref<Button> button : DebugButtons) {
    if (Button* b = scene().Get(button)) b->node().SetActive(false);
  }
  // Levels without a button stay out of the picker rather than reading past the list.
  const int32_t shown = std::min(lvls, int32_t(DebugButtons.size()));
  for (int32_t i = 0; i < shown; ++i) {
    Button* button = scene().Get(DebugButtons[size_t(i)]);
    if (!button) continue;
    button->node().SetActive(true);
    Scene* s = &scene();
    Ref<UiManager> self = Scene::RefTo(*this);
    // StartLevel is copied because the parameter is a reference and the listener outlives this
    // call. The manager is held by handle and looked up only after StartLevel has run, in case the
    // load removed it.
    button->AddListener([StartLevel, i, s, self] {
      if (StartLevel) StartLevel(i);
      UiManager* ui = s->Get(self);
      if (!ui) return;
      // Runs on a copy, so a call that changes the list or removes the manager cannot upset the
      // loop.
      std::vector<ButtonCall> calls = ui->onLevelPicked;
      for (const ButtonCall& call : calls) call.Run(*s);
    });
    // The picker is hidden while this runs, so look below inactive nodes too.
    if (Label* label = button->node().GetComponentInChildren<Label>(true))
      label->SetText("LEVEL " + std::to_string(i + 1));
  }
}

void UiManager::OpenLevelsPanel(bool val) {
  SetShown(DebugLevelPlain, val);
}

void UiManager::OnLevelLoad(int32_t lvl) {
  SetShown(DebugLevelPlain, false);
  StartPanel* tutorial = scene().Get(startPanel);
  if (tutorial) tutorial->Reset();
  // Arms OnLevelStart again for the new level.
  levelStarted = false;
  // Only the stored reason changes here; the panel's own line is rewritten when ShowComplete
  // handles the next loss.
  loseReason_ = LoseReason::SquadLost;
  SetDetectedShown(false);
  SetShown(StartText, true);
  if (InGamePanel* panel = scene().Get(inGamePanel)) panel->SetLevel(lvl);
  if (UiWinPanel* panel = scene().Get(winPanel)) panel->SetInfo(lvl);
  if (UiLosePanel* panel = scene().Get(losePanel)) panel->SetInfo(lvl);
  // An outcome of the level left behind must not open its panel over this one.
  CancelPanelCalls();
  HidePanels();
  if (tutorial) tutorial->ShowTutorial(TutorialType::MainText, lvl);
}

void UiManager::OnLevelStart() {
  if (levelStarted) return;
  // Set before the callback, so a press handled while the callback runs stops at the check above.
  levelStarted = true;
  SetShown(StartText, false);
  if (onLevelStart) onLevelStart();
}

void UiManager::ShowComplete(WinType winType) {
  switch (winType) {
    case WinType::Win:
      OpenAfter(kWinPanelDelay, winPanel);
      break;
    case WinType::Lose:
      // The reason is copied to the panel now, not when it opens, so SetLoseReason must come
      // before ShowComplete to have an effect.
      if (UiLosePanel* panel = scene().Get(losePanel)) panel->SetReason(loseReason_);
      OpenAfter(kLosePanelDelay, losePanel);
      break;
    case WinType::LoseCutScene:
      // Bypasses loseReason_, so a reason stored earlier in the level cannot replace the detection
      // wording.
      if (UiLosePanel* panel = scene().Get(losePanel)) panel->SetReason(LoseReason::Spotted);
      // The text is not taken down when the panel opens; OnLevelLoad hides it.
      SetDetectedShown(true);
      scene().events().Emit("panel", {{"panel", std::string("detected")}});
      OpenAfter(kCutScenePanelDelay, losePanel);
      break;
  }
}

void UiManager::SetLoseReason(LoseReason reason) {
  loseReason_ = reason;
}

void UiManager::SetLevelColor(Rgba color) {
  // Both cards are coloured because the outcome is not known yet at this point.
  if (UiWinPanel* panel = scene().Get(winPanel)) panel->SetCardColor(color);
  if (UiLosePanel* panel = scene().Get(losePanel)) panel->SetCardColor(color);
}

void UiManager::ShowTutorial(TutorialType type, int32_t lvlCount) {
  if (StartPanel* tutorial = scene().Get(startPanel)) tutorial->ShowTutorial(type, lvlCount);
}

void UiManager::ShowMainText(const std::string& text) {
  if (StartPanel* tutorial = scene().Get(startPanel)) tutorial->ShowMainText(text);
}

void UiManager::ListenProgression(float val) {
  if (InGamePanel* panel = scene().Get(inGamePanel)) panel->SetFillSlider(val);
}

void UiManager::OpenAfter(float seconds, Ref<OutcomePanel> panel) {
  Tweens& tweens = Tweens::Of(scene());
  // Drops handles of openings that have already run, so the list does not grow with each outcome.
  // Those still pending are kept, since CancelPanelCalls needs them.
  std::erase_if(panelCalls, [&](TweenHandle h) { return !tweens.IsActive(h); });
  Scene& s = scene();
  panelCalls.push_back(tweens.DelayedCall(seconds,
                                          [&s, panel] {
                                            if (OutcomePanel* p = s.Get(panel)) p->OpenPanel();
                                          },
                                          {.unscaled = true}));
}

void UiManager::CancelPanelCalls() {
  for (TweenHandle call : panelCalls) Tweens::Of(scene()).Kill(call);
  panelCalls.clear();
}

void UiManager::HidePanels() {
  // Hide takes effect at once, where ClosePanel would leave the old outcome shrinking over the new
  // level.
  if (UiWinPanel* panel = scene().Get(winPanel)) panel->Hide();
  if (UiLosePanel* panel = scene().Get(losePanel)) panel->Hide();
}

void UiManager::SetShown(NodeRef node, bool shown) {
  if (Node* n = scene().Get(node)) n->SetActive(shown);
}

void UiManager::SetDetectedShown(bool shown) {
  if (Label* text = scene().Get(DetectedText)) text->node().SetActive(shown);
}

}  // namespace ink
