#include "app/windowed.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "app/dev_overlay_setup.h"
#include "app/replay_player.h"
#include "app/session.h"
#include "platform/audio/audio.h"
#include "platform/devtools/dev_overlay.h"
#include "platform/input/sdl_pointer.h"
#include "platform/render/graphics.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/services/files.h"

namespace ink {
namespace {

// A frame longer than this (a hitch, a debugger stop) counts as this long, so the game
// slows down through it instead of jumping ahead.
constexpr double kMaxFrameSeconds = 0.1;
// Until the game sets a target frame rate, a window is held to this one: where vsync does not
// block (virtual displays, some drivers) the loop would otherwise burn a core drawing frames
// nobody sees.
constexpr int kUnsetFrameRate = 60;

uint64_t FreshSeed() {
  std::random_device device;
  return uint64_t(device()) << 32 | device();
}

int NoDisplay(const std::string& why) {
  std::fprintf(stderr,
               "inkcover: cannot open a window: %s\n"
               "inkcover: without a display, run it with --headless (see --help)\n",
               why.c_str());
  return 2;
}

// The OS's app lifecycle. On phones these events must be dealt with before the filter
// returns (the app may be frozen right after), so they are handled here, not in the loop.
// Preferences need no saving: every write is already on disk.
struct Lifecycle {
  std::atomic<bool> background{false};
  std::atomic<bool> terminating{false};
};

int SDLCALL FilterAppEvents(void* data, SDL_Event* event) {
  auto& life = *static_cast<Lifecycle*>(data);
  switch (event->type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      life.background = true;
      return 0;
    case SDL_APP_DIDENTERFOREGROUND:
      life.background = false;
      return 0;
    case SDL_APP_TERMINATING:
      life.terminating = true;
      return 0;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_LOWMEMORY:
      return 0;
    default:
      return 1;
  }
}

// The window and its GL context; outlives the session, whose renderer frees GPU objects.
struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

class Loop {
 public:
  Loop(const Options& options, SDL_Window* window, Session& session, Lifecycle& life,
       ReplayPlayer* player, DevOverlay* overlay)
      : options_(options),
        window_(window),
        session_(session),
        life_(life),
        player_(player),
        overlay_(overlay) {}

  int Run();

 private:
  void HandleEvents();
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // The screen is the drawable, in pixels: larger than the window on high-DPI screens.
  void SyncScreenSize();
  bool Paused() const { return !focused_ || minimized_ || life_.background; }
  void WaitForTargetFrameRate(uint64_t frameStart) const;
  // The overlay's pause: true when this frame is only drawn, not played.
  bool HeldByOverlay();

  const Options& options_;
  SDL_Window* window_;
  Session& session_;
  Lifecycle& life_;
  ReplayPlayer* player_;  // plays a replay's frames and input instead of the player's
  bool quit_ = false;
  bool focused_ = true;  // until told otherwise: some window managers never say
  bool minimized_ = false;
  bool suspended_ = false;  // what the sound was last told
  SdlPointer pointer_;
  DevOverlay* overlay_;  // null when it could not be made
};

void Loop::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      minimized_ = false;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      SyncScreenSize();  // before the pointer events that follow are placed on it
      break;
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    default:
      break;
  }
}

void Loop::SyncScreenSize() {
  if (player_) return;  // a replay plays on the screen it was recorded on
  Screen& screen = Screen::Of(session_.scene());
  SDL_GL_GetDrawableSize(window_, &screen.width, &screen.height);
}

void Loop::HandleEvents() {
  SDL_Event event;
  // While paused, sleep until something happens rather than spin.
  bool waited = Paused() && SDL_WaitEventTimeout(&event, 100);
  for (bool have = waited || SDL_PollEvent(&event); have; have = SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) quit_ = true;
    if (event.type == SDL_WINDOWEVENT) HandleWindowEvent(event.window);
    if (overlay_ && overlay_->HandleEvent(event)) continue;  // the overlay's click or key
    // Touch positions come as fractions of the window, so against the drawable size they
    // land on the right pixel on high-DPI screens too. A replay brings its own finger.
    if (!player_) pointer_.Feed(event, session_.scene());
  }
  if (life_.terminating) quit_ = true;
}

void Loop::WaitForTargetFrameRate(uint64_t frameStart) const {
  int fps = session_.scene().time().TargetFrameRate();
  if (fps <= 0) fps = kUnsetFrameRate;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t deadline = frameStart + frequency / uint64_t(fps);
  for (uint64_t now = SDL_GetPerformanceCounter(); now < deadline;
       now = SDL_GetPerformanceCounter()) {
    uint64_t ms = (deadline - now) * 1000 / frequency;
    // The OS sleeps a millisecond or two late; the last stretch is a yield-and-check.
    SDL_Delay(ms > 2 ? Uint32(ms - 2) : 0);
  }
}

bool Loop::HeldByOverlay() {
  if (!overlay_) return false;
  overlay_->RunRequests();
  return overlay_->Paused() && !overlay_->TakeStep();
}

int Loop::Run() {
  Scene& scene = session_.scene();
  SyncScreenSize();
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  uint64_t last = SDL_GetPerformanceCounter();
  long frame = 0;
  if (!session_.WriteDumps(frame)) return 1;
  while (!quit_ && (!options_.frames || frame < *options_.frames)) {
    if (player_ && frame >= player_->Frames()) break;
    HandleEvents();
    if (quit_) break;
    uint64_t now = SDL_GetPerformanceCounter();
    if (Paused() != suspended_) {
      suspended_ = Paused();
      Audio::Of(scene).Suspend(suspended_);
    }
    if (Paused()) {
      last = now;  // time stands still while paused
      continue;
    }
    double seconds = std::min(double(now - last) / double(frequency), kMaxFrameSeconds);
    last = now;
    if (HeldByOverlay()) {
      if (Graphics* graphics = Graphics::Find(scene)) graphics->Render();
      SDL_GL_SwapWindow(window_);
      WaitForTargetFrameRate(now);
      continue;
    }
    // A single step of the paused game is one frame at the target rate.
    if (overlay_ && overlay_->Paused()) seconds = 1.0 / kUnsetFrameRate;
    if (player_) {
      seconds = player_->SecondsOf(frame + 1);
      player_->BeforeFrame(scene, frame + 1);
    }
    scene.Tick(float(seconds));
    SDL_GL_SwapWindow(window_);
    ++frame;
    if (!session_.EndFrame(float(seconds)) || !session_.WriteDumps(frame)) return 1;
    if (player_) {
      if (Result<void> same = player_->AfterFrame(session_, frame); !same) {
        std::fprintf(stderr, "inkcover: %s\n", same.Error().c_str());
        return 1;
      }
    }
    WaitForTargetFrameRate(now);
  }
  if (player_) {
    if (Result<void> ended = player_->End(frame); !ended) {
      std::fprintf(stderr, "inkcover: %s\n", ended.Error().c_str());
      return 1;
    }
  }
  return session_.FinishRecording() ? 0 : 1;
}

// Where a window keeps its last session's replay: the data folder, so that a player's report
// of a bug can carry it. Empty when there is no data folder.
std::string LastSessionReplay(const Options& options) {
  std::string dir = ResolveDataDir(options);
  if (dir.empty() || !CreateDirectories(dir) || access(dir.c_str(), W_OK | X_OK) != 0) return "";
  return (std::filesystem::path(dir) / "last_session.replay").string();
}

// With --replay, the player and the options it plays with; otherwise none, and the session
// records to the data folder unless --record names another file.
Result<std::unique_ptr<ReplayPlayer>> ReplayOrRecord(Options& options) {
  if (options.replayFile.empty()) {
    if (options.recordFile.empty()) {
      options.recordFile = LastSessionReplay(options);
      options.recordBestEffort = true;
    }
    return std::unique_ptr<ReplayPlayer>();
  }
  Result<std::unique_ptr<ReplayPlayer>> loaded = ReplayPlayer::Load(options);
  if (loaded) options = loaded.Value()->SessionOptions();
  return loaded;
}

// A GL ES 3 window with depth and, where the display offers such a visual, four samples a
// pixel to smooth the edges; without one, a plain window.
SDL_Window* CreateGameWindow(const Options& options) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  for (int samples : {4, 0}) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    if (SDL_Window* window =
            SDL_CreateWindow("Inkcover", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags)) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace

int RunWindowed(const Options& given) {
  // Each launch plays its own draw of levels and colours unless a seed is asked for; the
  // session prints the seed, so a launch can be repeated.
  Options options = given;
  if (!options.seedGiven) options.seed = FreshSeed();
  Result<std::unique_ptr<ReplayPlayer>> player = ReplayOrRecord(options);
  if (!player) {
    std::fprintf(stderr, "inkcover: %s\n", player.Error().c_str());
    return 1;
  }
  Window w;
  ConfigureSdlPointerHints();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return NoDisplay(SDL_GetError());
  // With no display SDL falls back to drivers that show nothing; a window there is no window.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) {
    return NoDisplay(std::string("no display (SDL's video driver is \"") +
                     (driver ? driver : "none") + "\")");
  }
  w.window = CreateGameWindow(options);
  if (!w.window) return NoDisplay(SDL_GetError());
  w.context = SDL_GL_CreateContext(w.window);
  if (!w.context) return NoDisplay(std::string("no OpenGL ES 3.0 context: ") + SDL_GetError());
  // Vsync where the driver offers it; the loop still holds the target frame rate without.
  SDL_GL_SetSwapInterval(1);

  ReplayPlayer* replay = player.Value().get();
  ReplayStart start = replay ? replay->TakeStart() : ReplayStart{};
  std::unique_ptr<Session> session = Session::Start(options, replay ? &start : nullptr);
  if (!session) return 1;
  if (Result<void> begun = replay ? replay->Begin(*session) : Result<void>{}; !begun) {
    std::fprintf(stderr, "inkcover: %s\n", begun.Error().c_str());
    return 1;
  }
  if (Result<Graphics*> attached = Graphics::Attach(session->scene(), RenderTarget::Window);
      !attached) {
    std::fprintf(stderr, "inkcover: cannot draw: %s\n", attached.Error().c_str());
    return 1;
  }
  // Made hidden in every window, so that a key can bring it up; a game without it still runs.
  DevOverlay* overlay = nullptr;
  if (Result<DevOverlay*> made =
          AttachDevOverlay(*session, *Graphics::Find(session->scene()), w.window);
      made) {
    overlay = made.Value();
    overlay->SetVisible(options.overlay);
  } else {
    std::fprintf(stderr, "inkcover: no developer overlay: %s\n", made.Error().c_str());
  }
  Lifecycle life;
  SDL_SetEventFilter(FilterAppEvents, &life);
  int code = Loop(options, w.window, *session, life, replay, overlay).Run();
  SDL_SetEventFilter(nullptr, nullptr);
  return code;
}

}  // namespace ink
