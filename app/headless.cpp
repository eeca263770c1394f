#include "app/headless.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "app/dev_overlay_setup.h"
#include "app/screenshot.h"
#include "app/session.h"
#include "platform/devtools/dev_overlay.h"
#include "platform/physics/physics.h"
#include "platform/render/frame_cost.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_context.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

// An autoplay run ends when the bot has won every level; this caps one that never gets there
// (or, for a run of --autoplay-levels, that many levels of a few minutes each). The random
// levels come up in no order, so winning each of them once takes some seeds many more levels
// than there are templates: the whole game stays well inside the hour.
constexpr double kAutoplayMaxSeconds = 60.0 * 60.0;
constexpr double kAutoplayMaxSecondsALevel = 3.0 * 60.0;

// The frame count the run ends at: the last screenshot or scene dump when there are
// screenshots to take (the run exits once they are written; none lies beyond --frames),
// else --frames, else a bot's long game (it ends sooner, once the bot has won every level),
// else the default.
long LastFrame(const Options& options) {
  if (!options.screenshots.empty()) {
    long last = 0;
    for (const ScreenshotRequest& shot : options.screenshots) last = std::max(last, shot.frame);
    for (const SceneDumpRequest& dump : options.dumps) last = std::max(last, dump.frame);
    return last;
  }
  if (options.frames) return *options.frames;
  if (!options.autoplay) return kDefaultHeadlessFrames;
  // One attempt at one level: a bot that never reaches its outcome stops there.
  if (!options.level.empty()) return long(kAutoplayMaxSecondsALevel / options.frameTime);
  double cap = std::max(kAutoplayMaxSeconds, kAutoplayMaxSecondsALevel * options.autoplayLevels);
  return long(cap / options.frameTime);
}

// A dump the run ends before would never be written; say so instead. (Requests beyond an
// explicit --frames are refused with the command line.)
bool DumpsFit(const Options& options, long last) {
  for (const SceneDumpRequest& dump : options.dumps) {
    if (dump.frame <= last) continue;
    std::fprintf(stderr,
                 "inkcover: --dump-scene %ld:%s lies beyond the run's %ld frames; give a "
                 "larger --frames\n",
                 dump.frame, dump.file.c_str(), last);
    return false;
  }
  return true;
}

bool ShotAt(const Options& options, long frame) {
  for (const ScreenshotRequest& shot : options.screenshots) {
    if (shot.frame == frame) return true;
  }
  return false;
}

bool TakeScreenshots(const Options& options, Graphics& graphics, long frame) {
  for (const ScreenshotRequest& shot : options.screenshots) {
    if (shot.frame != frame) continue;
    if (Result<void> written = WriteScreenshot(graphics, shot.file); !written) {
      std::fprintf(stderr, "inkcover: %s\n", written.Error().c_str());
      return false;
    }
  }
  return true;
}

std::string Frames(long n) {
  return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

// The run's end: the log line with what the last frame cost (the trace's last line), the
// summary of the levels played, the cost, and the timing.
void Report(Session& session, double seconds) {
  Scene& scene = session.scene();
  const long ran = scene.time().FrameCount();
  const FrameCost cost = CountFrameCost(scene);
  const size_t awake = Physics::Of(scene).AwakeBodyCount();
  session.trace().AddToNextLog(
      {{"drawCalls", cost.drawCalls}, {"triangles", cost.triangles}, {"awakeBodies", awake}});
  scene.log().Info("app", "ran " + Frames(ran));
  // After its last win the bot taps NEXT like a player; the level that loads is never played.
  const bool botDone = session.bot() && session.bot()->Finished();
  session.summary().Print(stdout, scene.time().TimeSinceStart(), botDone);
  std::printf("inkcover: the last frame draws in %d calls, %" PRId64
              " triangles; %zu bodies awake; its shadow map in %d calls, %" PRId64 " triangles\n",
              cost.drawCalls, cost.triangles, awake, cost.shadowCalls, cost.shadowTriangles);
  std::printf("inkcover: %s, %.2f s of game time in %.1f ms (%.1f us a frame)\n",
              Frames(ran).c_str(), scene.time().TimeSinceStart(), seconds * 1e3,
              ran ? seconds * 1e6 / double(ran) : 0.0);
}

}  // namespace

int RunHeadless(const Options& options) {
  const long frames = LastFrame(options);
  if (!DumpsFit(options, frames)) return 2;
  // The GL context outlives the session: the scene's renderer frees its GPU objects with it.
  std::unique_ptr<OffscreenContext> context;
  if (!options.screenshots.empty()) {
    Result<std::unique_ptr<OffscreenContext>> made = OffscreenContext::Create();
    if (!made) {
      std::fprintf(stderr, "inkcover: cannot render the screenshot: %s\n", made.Error().c_str());
      return 1;
    }
    context = std::move(made.Value());
  }
  std::unique_ptr<Session> session = Session::Start(options);
  if (!session) return 1;
  Scene& scene = session->scene();
  Graphics* graphics = nullptr;
  if (context) {
    Result<Graphics*> attached = Graphics::Attach(scene, RenderTarget::Offscreen);
    if (!attached) {
      std::fprintf(stderr, "inkcover: cannot render the screenshot: %s\n",
                   attached.Error().c_str());
      return 1;
    }
    graphics = attached.Value();
    // Only a run that renders can show the overlay: without a screenshot there is none.
    if (options.overlay) {
      Result<DevOverlay*> overlay = AttachDevOverlay(*session, *graphics, nullptr);
      if (!overlay) {
        std::fprintf(stderr, "inkcover: cannot draw the overlay: %s\n", overlay.Error().c_str());
        return 1;
      }
      overlay.Value()->SetVisible(true);
    }
  }

  auto started = std::chrono::steady_clock::now();
  for (long frame = 0;; ++frame) {
    if (!session->WriteDumps(frame)) return 1;
    if (graphics) {
      // The scene as loaded, before any frame ran; later frames are drawn by their Tick.
      if (frame == 0 && ShotAt(options, 0)) graphics->Render();
      if (!TakeScreenshots(options, *graphics, frame)) return 1;
    }
    if (frame >= frames) break;
    if (session->bot() && session->bot()->Finished() && !options.frames) break;
    scene.Tick(options.frameTime);
    if (!session->EndFrame(options.frameTime)) return 1;
  }
  if (!session->FinishRecording()) return 1;
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  Report(*session, seconds);
  return 0;
}

}  // namespace ink
