#include "app/session.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "game/game_components.h"
#include "platform/content/scene_dump.h"
#include "platform/content/template.h"
#include "platform/input/input.h"
#include "platform/input/pointer_script.h"
#include "platform/platform_components.h"
#include "platform/render/screen.h"
#include "platform/services/log.h"

namespace ink {
namespace {

bool HasScene(const std::string& dir) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(dir + "/scene.json", ignored);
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

Session::Session(const Options& options, std::string dataDir)
    : options_(options),
      scene_({.dataDir = std::move(dataDir), .seed = options.seed, .logToStderr = true}) {}

std::unique_ptr<Session> Session::Start(const Options& options) {
  std::string dataDir = ResolveDataDir(options);
  bool inMemory = dataDir.empty();
  std::unique_ptr<Session> session(new Session(options, std::move(dataDir)));
  Scene& scene = session->scene_;
  if (inMemory) {
    scene.log().Warning("app", "no per-user data folder; preferences are kept in memory only");
  }
  if (!options.traceFile.empty()) {
    std::string error;
    if (!session->trace_.Open(options.traceFile, scene, error)) {
      std::fprintf(stderr, "inkcover: %s\n", error.c_str());
      return nullptr;
    }
  }
  if (!options.scriptFile.empty()) {
    Result<PointerScript> script = LoadPointerScript(options.scriptFile);
    if (!script) {
      std::fprintf(stderr, "inkcover: %s\n", script.Error().c_str());
      return nullptr;
    }
    Input::Of(scene).SetSource(std::make_unique<ScriptPointerSource>(script.Value()));
  }
  if (options.autoplay) {
    auto bot = std::make_unique<Autoplay>(
        scene, Autoplay::Options{.shootEnemies = !options.botIgnoresEnemies});
    session->bot_ = bot.get();
    Input::Of(scene).SetSource(std::move(bot));
  }
  session->summary_.Listen(scene);
  Screen::Of(scene).width = options.width;
  Screen::Of(scene).height = options.height;

  RegisterPlatformComponents(session->registry_);
  RegisterGameComponents(session->registry_);
  session->content_ =
      std::make_unique<Content>(ResolveContentDir(options), session->registry_, scene.log());
  Content& content = *session->content_;
  RegisterPlatformAssets(content);

  auto loaded = content.LoadTemplate("scene");
  if (!loaded) {
    std::fprintf(stderr, "inkcover: cannot start: the scene in %s did not load\n",
                 content.Root().c_str());
    return nullptr;
  }
  Result<TemplateCopy> copy = loaded.Value()->Instantiate(scene, {});
  const std::string& error = copy ? copy.Value().unresolved : copy.Error();
  if (!copy || copy.Value().root.IsNull() || !error.empty()) {
    std::fprintf(stderr, "inkcover: cannot start: %s\n", error.c_str());
    return nullptr;
  }
  scene.log().Info("app", "scene loaded from " + content.Root() + ": " +
                              std::to_string(scene.NodeCount()) + " nodes");
  return session;
}

bool Session::WriteDumps(long frame) const {
  for (const SceneDumpRequest& dump : options_.dumps) {
    if (dump.frame != frame) continue;
    std::ofstream out(dump.file, std::ios::binary | std::ios::trunc);
    out << DumpScene(scene_, &content_->assets()) << '\n';
    out.close();
    if (!out) {
      std::fprintf(stderr, "inkcover: cannot write the scene dump %s\n", dump.file.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace ink
