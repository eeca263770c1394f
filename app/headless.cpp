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

// The frame count the run ends at, or -1 when a screenshot lies beyond an explicit --frames.
long LastFrame(const Options& options) {
  if (options.screenshots.empty()) return options.frames.value_or(kDefaultHeadlessFrames);
  long last = 0;
  for (const ScreenshotRequest& shot : options.screenshots) last = std::max(last, shot.frame);
  if (options.frames && *options.frames < last) return -1;
  return last;
}

bool TakeScreenshots(const Options& options, Graphics& graphics, long frame) {
  for (const ScreenshotRequest& shot : options.screenshots) {
    if (shot.frame != frame) continue;
    std::string error;
    if (!WriteScreenshot(graphics, shot.file, error)) {
      std::fprintf(stderr, "inkcover: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int RunHeadless(const Options& options) {
  const long frames = LastFrame(options);
  if (frames < 0) {
    std::fprintf(stderr, "inkcover: a --screenshot frame lies beyond --frames %ld\n",
                 *options.frames);
    return 2;
  }
  // The GL context outlives the session: the scene's renderer frees its GPU objects with it.
  std::unique_ptr<OffscreenContext> context;
  if (!options.screenshots.empty()) {
    std::string error;
    context = OffscreenContext::Create(error);
    if (!context) {
      std::fprintf(stderr, "inkcover: cannot render the screenshot: %s\n", error.c_str());
      return 1;
    }
  }
  std::unique_ptr<Session> session = Session::Start(options);
  if (!session) return 1;
  Scene& scene = session->scene();
  Graphics* graphics = nullptr;
  if (context) {
    std::string error;
    graphics = Graphics::Attach(scene, RenderTarget::Offscreen, error);
    if (!graphics) {
      std::fprintf(stderr, "inkcover: cannot render the screenshot: %s\n", error.c_str());
      return 1;
    }
  }

  auto started = std::chrono::steady_clock::now();
  for (long frame = 0;; ++frame) {
    if (!session->WriteDumps(frame)) return 1;
    if (graphics) {
      if (frame == 0) graphics->Render();  // the scene as loaded, before any frame ran
      if (!TakeScreenshots(options, *graphics, frame)) return 1;
    }
    if (frame >= frames) break;
    scene.Tick(options.frameTime);
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  scene.log().Info("app", "ran " + std::to_string(frames) + " frames");
  std::printf("inkcover: %ld frames, %.2f s of game time in %.1f ms (%.1f us a frame)\n", frames,
              scene.time().TimeSinceStart(), seconds * 1e3,
              frames ? seconds * 1e6 / double(frames) : 0.0);
  return 0;
}

}  // namespace ink
