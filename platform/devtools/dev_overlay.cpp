/*
 * Keeps an ImGui context for a scene and draws it from a renderer frame hook while it is visible.
 * Attach creates the overlay, runs Init and only then hands it to the scene, which owns it from
 * there. HandleEvent feeds ImGui and decides what the game still sees, BeginFrame collects frame
 * timings, and queued requests wait until RunRequests is called. ImGui works on one global current
 * context, so the methods that use it select this overlay's own first.
 */
#include "platform/devtools/dev_overlay.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>

#include "platform/devtools/imgui_gles3.h"
#include "platform/devtools/overlay_panels.h"
#include "platform/devtools/world_draw.h"
#include "platform/render/graphics.h"
#include "platform/services/log.h"

namespace ink {

Result<DevOverlay*> DevOverlay::Attach(Scene& scene, Graphics& graphics, SDL_Window* window,
                                       OverlayHooks hooks) {
  // A second call returns the overlay already there and ignores the window and hooks it was given.
  if (DevOverlay* existing = Find(scene)) return existing;
  auto overlay = std::make_unique<DevOverlay>(scene, graphics, window, std::move(hooks));
  if (Result<void> ready = overlay->Init(); !ready) return Failure{ready.Error()};
  DevOverlay& added = scene.AddModule(std::move(overlay));
  AddEngineViews(added);
  scene.log().Info("devtools", "developer overlay ready (F1 or ` shows and hides it)");
  return &added;
}

DevOverlay* DevOverlay::Find(Scene& scene) {
  return scene.module<DevOverlay>();
}

DevOverlay::DevOverlay(Scene& scene, Graphics& graphics, SDL_Window* window, OverlayHooks hooks)
    : scene_(scene), graphics_(graphics), window_(window), hooks_(std::move(hooks)) {}

// The renderer may already be gone (the scene's modules go in the order they came), so the
// hook is left to find the overlay gone rather than removed.
DevOverlay::~DevOverlay() {
  alive_.reset();
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  // The renderer and the SDL backend are released while their context is still current, so both
  // must go before DestroyContext.
  renderer_.reset();
  if (window_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

Result<void> DevOverlay::Init() {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in whatever folder the game runs in
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().Alpha = 0.95f;
  if (window_ && !ImGui_ImplSDL2_InitForOpenGL(window_, SDL_GL_GetCurrentContext())) {
    return Failure{"the overlay cannot read the window's input"};
  }
  renderer_ = std::make_unique<ImGuiGles3>();
  if (Result<void> ready = renderer_->Init(); !ready) return ready;
  alive_ = std::make_shared<bool>(true);
  // The hook may outlive the overlay, so it tests the flag before it touches any member through
  // this. It holds the flag weakly, since a shared pointer here would keep it from ever expiring.
  // Adding the hook last means a failed Init leaves none behind.
  graphics_.AddFrameHook([this, alive = std::weak_ptr<bool>(alive_)](const FrameTarget& target) {
    if (!alive.expired() && visible_) Draw(target.width, target.height);
  });
  return {};
}

bool DevOverlay::HandleEvent(const SDL_Event& event) {
  if (!context_) return false;
  ImGui::SetCurrentContext(context_);
  // A backquote typed into one of the overlay's text fields is text, not the toggle.
  const bool typing = visible_ && ImGui::GetIO().WantTextInput;
  // A held key sends repeated keydowns; only the first counts, or the overlay would flicker. F1
  // still works while typing.
  if (event.type == SDL_KEYDOWN && !event.key.repeat &&
      (event.key.keysym.sym == SDLK_F1 || (event.key.keysym.sym == SDLK_BACKQUOTE && !typing))) {
    visible_ = !visible_;
    return true;
  }
  if (!visible_) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    // A lift always reaches the game, so a drag it started never stays held.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

void DevOverlay::AddView(std::string name, bool on, std::function<void(WorldDraw&)> draw) {
  views_.push_back({std::move(name), on, std::move(draw)});
}

bool DevOverlay::SetViewOn(std::string_view name, bool on) {
  for (OverlayView& view : views_) {
    if (view.name != name) continue;
    view.on = on;
    return true;
  }
  return false;
}

bool DevOverlay::TakeStep() {
  if (steps_ == 0) return false;
  --steps_;
  return true;
}

void DevOverlay::RunRequests() {
  // The list is moved out first, so a request that queues another leaves it for the next call
  // instead of growing the vector being walked.
  std::vector<std::function<void()>> requests = std::move(requests_);
  requests_.clear();
  for (auto& request : requests) request();
}

void DevOverlay::BeginFrame() {
  // The last Tick's phases are complete until this frame's first one is measured.
  if (scene_.time().FrameCount() <= 1) return;
  history_.push_back(scene_.LastFrameTimings());
  // Keeps the newest kHistoryFrames entries: the 241st pushes out the oldest.
  if (history_.size() > size_t(kHistoryFrames)) history_.pop_front();
}

void DevOverlay::Draw(int width, int height) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (window_) {
    ImGui_ImplSDL2_NewFrame();
  } else {
    // Without a window no backend fills these in. ImGui asserts that DeltaTime is above zero after
    // its first frame, hence the floor of a millisecond for a frame whose delta is 0.
    io.DisplaySize = ImVec2(float(width), float(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.DeltaTime = std::max(scene_.time().UnscaledDeltaTime(), 1e-3f);
  }
  ImGui::NewFrame();
  const Vec2 scale{io.DisplayFramebufferScale.x, io.DisplayFramebufferScale.y};
  // The background list lies behind all ImGui windows, so the views never cover the panels.
  WorldDraw world(scene_, *ImGui::GetBackgroundDrawList(), width, height, scale);
  for (OverlayView& view : views_) {
    if (view.on && view.draw) view.draw(world);
  }
  OverlayPanels(*this).Draw();
  ImGui::Render();
  renderer_->Draw(*ImGui::GetDrawData(), width, height);
}

}  // namespace ink
