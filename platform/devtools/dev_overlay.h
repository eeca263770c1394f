// The developer overlay: Dear ImGui drawn over the game through a frame hook of the renderer.
// Its panels show where each frame's time went, the renderer's counts and the scene tree
// with every component's declared fields (editable while the game runs), and hold the
// run's controls (time scale, pause and single step, the bot, restart and a jump to a
// level); its views draw into the world. It lives only where there is a renderer: a
// headless run without a screenshot never makes one. Game code knows nothing of it: the
// app hands it the controls and the game's own views.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/services/result.h"

struct ImGuiContext;
struct SDL_Window;
union SDL_Event;

namespace ink {

class Assets;
class Graphics;
class ImGuiGles3;
class WorldDraw;

// What the app lets the overlay do; a control whose hook is empty is not shown.
struct OverlayHooks {
  std::function<void()> restartLevel;
  std::function<void(int)> startLevel;  // by its number, 0 the first
  std::function<int()> currentLevel;
  std::function<bool()> botOn;
  std::function<void(bool)> setBot;
  const Assets* assets = nullptr;  // names asset fields in the editor
};

// A view drawn into the world while it is on.
struct OverlayView {
  std::string name;
  bool on = false;
  std::function<void(WorldDraw&)> draw;
};

class DevOverlay final : public SceneModule {
 public:
  static constexpr int kHistoryFrames = 240;

  // Adds the overlay over the scene's renderer (a GL ES 3 context current). `window` feeds it
  // that window's mouse and keys; null (off-screen) draws it without input. It starts hidden
  // and with the engine's views (navmesh, agents' paths, colliders, contacts) registered.
  static Result<DevOverlay*> Attach(Scene& scene, Graphics& graphics, SDL_Window* window,
                                    OverlayHooks hooks);
  static DevOverlay* Find(Scene& scene);

  DevOverlay(Scene& scene, Graphics& graphics, SDL_Window* window, OverlayHooks hooks);
  ~DevOverlay() override;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

  // An event of the window. F1 and the backquote key show or hide the overlay; while it is
  // shown, the mouse and keys ImGui wants are its own. True when the game must not see it.
  bool HandleEvent(const SDL_Event& event);

  void AddView(std::string name, bool on, std::function<void(WorldDraw&)> draw);
  // False when no view has that name.
  bool SetViewOn(std::string_view name, bool on);
  const std::vector<OverlayView>& Views() const { return views_; }

  // The run's controls, for the app's loop: paused, it renders without ticking; each single
  // step it is asked for is one tick.
  bool Paused() const { return paused_; }
  bool TakeStep();
  // Runs the controls pressed since the last call (restart, level, bot, switching a node or
  // a component on or off); between frames.
  void RunRequests();

  void BeginFrame() override;

 private:
  friend class OverlayPanels;
  Result<void> Init();
  void Draw(int width, int height);

  Scene& scene_;
  Graphics& graphics_;
  SDL_Window* window_;
  OverlayHooks hooks_;
  ::ImGuiContext* context_ = nullptr;
  std::unique_ptr<ImGuiGles3> renderer_;
  std::shared_ptr<bool> alive_;  // the frame hook's sign that the overlay still exists
  bool visible_ = false;
  bool paused_ = false;
  int steps_ = 0;
  int levelChoice_ = 0;
  std::vector<std::function<void()>> requests_;
  std::vector<OverlayView> views_;
  std::deque<FrameTimings> history_;
};

}  // namespace ink
