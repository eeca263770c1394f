#include "app/headless.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/trace.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/scene_dump.h"
#include "platform/content/template.h"
#include "platform/render/material.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

bool HasScene(const std::string& dir) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(dir + "/scene.json", ignored);
}

bool WriteDump(const Scene& scene, const Content& content, const std::string& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << DumpScene(scene, &content.assets()) << '\n';
  out.close();
  if (!out) {
    std::fprintf(stderr, "inkcover: cannot write the scene dump %s\n", file.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string ResolveContentDir(const Options& options) {
  if (!options.contentDir.empty()) return options.contentDir;
  if (char* base = SDL_GetBasePath()) {
    std::string dir(base);
    SDL_free(base);
    for (const char* candidate : {"content", "../share/inkcover/content"}) {
      if (HasScene(dir + candidate)) return dir + candidate;
    }
  }
  return INK_SOURCE_CONTENT_DIR;
}

std::string ResolveDataDir(const Options& options) {
  if (!options.dataDir.empty()) return options.dataDir;
  std::string dir;
  if (char* pref = SDL_GetPrefPath("inkcover", "inkcover")) {
    dir = pref;
    SDL_free(pref);
  }
  return dir;
}

int RunHeadless(const Options& options) {
  std::string dataDir = ResolveDataDir(options);
  // The trace outlives the scene: the scene's services hold its listeners to the end.
  Trace trace;
  Scene scene({.dataDir = dataDir, .seed = options.seed, .logToStderr = true});
  if (dataDir.empty()) {
    scene.log().Warning("app", "no per-user data folder; preferences are kept in memory only");
  }
  if (!options.traceFile.empty()) {
    std::string error;
    if (!trace.Open(options.traceFile, scene, error)) {
      std::fprintf(stderr, "inkcover: %s\n", error.c_str());
      return 1;
    }
  }

  ComponentRegistry registry;
  RegisterPlatformComponents(registry);
  RegisterGameComponents(registry);
  Content content(ResolveContentDir(options), registry, scene.log());
  RegisterPlatformAssets(content);

  auto loaded = content.LoadTemplate("scene");
  if (!loaded) {
    std::fprintf(stderr, "inkcover: cannot start: the scene in %s did not load\n",
                 content.Root().c_str());
    return 1;
  }
  std::string error;
  if (loaded.Value()->Instantiate(scene, {}, &error).IsNull() || !error.empty()) {
    std::fprintf(stderr, "inkcover: cannot start: %s\n", error.c_str());
    return 1;
  }
  scene.log().Info("app", "scene loaded from " + content.Root() + ": " +
                              std::to_string(scene.NodeCount()) + " nodes");

  auto started = std::chrono::steady_clock::now();
  for (long frame = 0;; ++frame) {
    for (const SceneDumpRequest& dump : options.dumps) {
      if (dump.frame == frame && !WriteDump(scene, content, dump.file)) return 1;
    }
    if (frame >= options.frames) break;
    scene.Tick(options.frameTime);
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  scene.log().Info("app", "ran " + std::to_string(options.frames) + " frames");
  std::printf("inkcover: %ld frames, %.2f s of game time in %.1f ms (%.1f us a frame)\n",
              options.frames, scene.time().TimeSinceStart(), seconds * 1e3,
              options.frames ? seconds * 1e6 / double(options.frames) : 0.0);
  return 0;
}

}  // namespace ink
