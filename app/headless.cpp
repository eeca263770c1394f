#include "app/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/screenshot.h"
#include "app/session.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_context.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

// An autoplay run ends when the bot has won every level; this caps one that never gets there
// (or, for a run of --autoplay-levels, that many levels of a few minutes each).
constexpr double kAutoplayMaxSeconds = 30.0 * 60.0;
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

// The run's end: the log line, the summary of the levels played, and the timing.
void Report(Session& session, double seconds) {
  Scene& scene = session.scene();
  const long ran = scene.time().FrameCount();
  scene.log().Info("app", "ran " + Frames(ran));
  // After its last win the bot taps NEXT like a player; the level that loads is never played.
  const bool botDone = session.bot() && session.bot()->Finished();
  session.summary().Print(stdout, scene.time().TimeSinceStart(), botDone);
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
  }

  auto started = std::chrono::steady_clock::now();
  for (long frame = 0;; ++frame) {
    if (!session->WriteDumps(frame)) return 1;
    if (graphics) {
      if (frame == 0) graphics->Render();  // the scene as loaded, before any frame ran
      if (!TakeScreenshots(options, *graphics, frame)) return 1;
    }
    if (frame >= frames) break;
    if (session->bot() && session->bot()->Finished() && !options.frames) break;
    scene.Tick(options.frameTime);
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  Report(*session, seconds);
  return 0;
}

}  // namespace ink
