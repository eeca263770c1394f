/*
 * Builds a game from the command line's options and looks after what surrounds its ticks: input,
 * recording and scene dumps. Start checks the output files, creates the scene with its data folder
 * and seed, sets the input and screen, loads the content, picks the level and begins recording
 * last; a failure on the way prints its reason and returns null. The caller then ticks the scene,
 * passes each tick's seconds to EndFrame and ends with FinishRecording. The scene, its content and
 * the recorder all belong to the Session.
 */
#include "app/session.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/random_finger.h"
#include "game/flow/level_manager.h"
#include "game/game_components.h"
#include "platform/audio/audio.h"
#include "platform/content/scene_dump.h"
#include "platform/content/template.h"
#include "platform/input/input.h"
#include "platform/input/pointer_script.h"
#include "platform/platform_components.h"
#include "platform/render/screen.h"
#include "platform/services/files.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"

namespace ink {
namespace {

// The error_code overload turns a missing or unreadable folder into false, where the plain one
// could throw.
bool HasScene(const std::string& dir) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(dir + "/scene.json", ignored);
}

// Whether `file` can be written when its frame comes: asked of the system before the run,
// so that a missing folder is not found out only after every frame has run.
Result<void> CheckWritable(const std::string& file) {
  std::string folder = ParentFolder(file);
  // Creating a file takes write permission on its folder and also search permission, hence X_OK.
  if (access(folder.c_str(), W_OK | X_OK) != 0) return Failure{std::strerror(errno)};
  std::error_code ec;
  // A directory can pass the write test below, so it is refused by itself, with the error that
  // opening it for writing would give.
  if (std::filesystem::is_directory(file, ec)) return Failure{std::strerror(EISDIR)};
  // A file that does not exist yet is fine. When the branch is taken, errno comes from the second
  // access call, as the first one succeeded.
  if (access(file.c_str(), F_OK) == 0 && access(file.c_str(), W_OK) != 0) {
    return Failure{std::strerror(errno)};
  }
  return {};
}

Result<void> CheckOutputs(const Options& options) {
  for (const SceneDumpRequest& dump : options.dumps) {
    if (Result<void> ok = CheckWritable(dump.file); !ok) {
      return Failure{"cannot write the scene dump " + dump.file + ": " + ok.Error()};
    }
  }
  for (const ScreenshotRequest& shot : options.screenshots) {
    if (Result<void> ok = CheckWritable(shot.file); !ok) {
      return Failure{"cannot write the screenshot " + shot.file + ": " + ok.Error()};
    }
  }
  // A best-effort recording is left out: its failure is a warning later and must not stop the
  // start.
  if (!options.recordFile.empty() && !options.recordBestEffort) {
    if (Result<void> ok = CheckWritable(options.recordFile); !ok) {
      return Failure{"cannot write the replay " + options.recordFile + ": " + ok.Error()};
    }
  }
  return {};
}

// The level manager, not yet started, plays `name` first: an ordered level under its own
// number (as the level picker starts it), a random-phase one as the only random template.
Result<void> PlayOnly(LevelManager* manager, const std::string& name, Scene& scene) {
  if (!manager) return Failure{"the scene has no level manager to play --level " + name};
  // Both "cave" and "levels/cave" find the template named "levels/cave".
  const std::string wanted = name.starts_with("levels/") ? name : "levels/" + name;
  for (size_t i = 0; i < manager->levels.size(); ++i) {
    if (manager->levels[i] && manager->levels[i]->Name() == wanted) {
      scene.prefs().SetInt(LevelManager::kLevelKey, int32_t(i));
      return {};
    }
  }
  for (const Asset<Template>& t : manager->randLevels) {
    if (t && t->Name() == wanted) {
      // The braces copy `t` before the list that holds it is replaced, and the return leaves the
      // loop before its iterators are used again.
      manager->randLevels = {t};
      // One past the last ordered index: with 10 ordered levels, numbered 0 to 9, the stored value
      // is 10.
      scene.prefs().SetInt(LevelManager::kLevelKey, int32_t(manager->levels.size()));
      return {};
    }
  }
  return Failure{"--level " + name + ": no such level in the scene's lists"};
}

}  // namespace

// Tries the folder given by option, then two places relative to the executable, beside it and in
// an installed share folder, and last the source folder fixed at build time. SDL's base path ends
// in a separator, so the candidates are appended as they are. The last choice is not tested here;
// a missing scene shows up when Start loads it.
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

// An empty result means that SDL found no per-user folder; Start then keeps the preferences in
// memory and logs a warning.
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

std::unique_ptr<Session> Session::Start(const Options& options, ReplayStart* replay) {
  if (Result<void> writable = CheckOutputs(options); !writable) {
    std::fprintf(stderr, "inkcover: %s\n", writable.Error().c_str());
    return nullptr;
  }
  // A replay never touches a data folder: its preferences are the recorded ones, in memory.
  std::string dataDir = replay ? std::string() : ResolveDataDir(options);
  // Read before dataDir is moved into the session on the next line.
  bool inMemory = dataDir.empty();
  std::unique_ptr<Session> session(new Session(options, std::move(dataDir)));
  Scene& scene = session->scene_;
  if (replay) {
    for (const auto& [key, value] : replay->prefs) scene.prefs().SetInt(key, value);
  }
  // Taken after a replay's preferences are in place and before the scene loads, so a recording's
  // header holds the values the run began with.
  session->startPrefs_ = {scene.prefs().Values().begin(), scene.prefs().Values().end()};
  if (inMemory && !replay) {
    scene.log().Warning("app", "no per-user data folder; preferences are kept in memory only");
  }
  if (!options.traceFile.empty()) {
    if (Result<void> opened = session->trace_.Open(options.traceFile, scene); !opened) {
      std::fprintf(stderr, "inkcover: %s\n", opened.Error().c_str());
      return nullptr;
    }
  }
  // The seed first, in the trace and on the terminal, so that any run can be played again.
  session->trace_.Write("run", {{"seed", options.seed}});
  std::printf("inkcover: seed %" PRIu64 " (repeat with --seed %" PRIu64 ")\n", options.seed,
              options.seed);
  std::fflush(stdout);
  if (!session->SetPointerSource()) return nullptr;
  if (replay) Input::Of(scene).SetSource(std::move(replay->input));
  session->summary_.Listen(scene);
  // Set before the scene loads and before recording starts, since the replay header takes its size
  // from Screen.
  Screen::Of(scene).width = options.width;
  Screen::Of(scene).height = options.height;

  // The component types are registered before Content loads the scene, whose templates refer to
  // them.
  RegisterPlatformComponents(session->registry_);
  RegisterGameComponents(session->registry_);
  session->content_ =
      std::make_unique<Content>(ResolveContentDir(options), session->registry_, scene.log());
  Content& content = *session->content_;
  RegisterPlatformAssets(content);
  // Headless runs never open a real device: SDL's dummy driver mixes into nothing. Whether
  // or not a device opens, the same sounds are decided and reach the trace.
  Audio& audio = Audio::Of(scene);
  Result<void> sound = audio.Open(options.headless ? "dummy" : "");
  // Sound is optional: a failure to open it is logged in a windowed run and the start goes on.
  if (!sound && !options.headless) {
    scene.log().Warning("audio", sound.Error() + "; the game plays silent");
  }
  if (!options.headless) audio.OpenHaptics();

  auto loaded = content.LoadTemplate("scene");
  if (!loaded) {
    std::fprintf(stderr, "inkcover: cannot start: the scene in %s did not load\n",
                 content.Root().c_str());
    return nullptr;
  }
  for (const std::string& damaged : loaded.Value()->Damaged()) {
    scene.log().Error("content", damaged + "; the game goes on without it");
  }
  Result<TemplateCopy> copy = loaded.Value()->Instantiate(scene, {});
  // Stricter than the damage reported above: a copy that was made but has problems stops the start
  // too.
  if (const std::string& error = Problems(copy); !copy || !error.empty()) {
    std::fprintf(stderr, "inkcover: cannot start: %s\n", error.c_str());
    return nullptr;
  }
  Node* root = scene.Get(copy.Value().root);
  // A scene without a level manager passes this check; it is refused further down only if --level
  // asks for a level.
  if (LevelManager* manager = root ? root->GetComponentInChildren<LevelManager>() : nullptr;
      manager && !manager->HasPlayableLevel()) {
    std::fprintf(stderr, "inkcover: cannot start: no level in %s can be played (see above)\n",
                 content.Root().c_str());
    return nullptr;
  }
  if (!options.level.empty()) {
    LevelManager* manager = root ? root->GetComponentInChildren<LevelManager>() : nullptr;
    if (Result<void> chosen = PlayOnly(manager, options.level, scene); !chosen) {
      std::fprintf(stderr, "inkcover: cannot start: %s\n", chosen.Error().c_str());
      return nullptr;
    }
  }
  scene.log().Info("app", "scene loaded from " + content.Root() + ": " +
                              std::to_string(scene.NodeCount()) + " nodes");
  // Last, because Recorder::Start captures frame 0 at once: by now the scene is complete and any
  // --level choice has been applied.
  if (!session->StartRecording()) return nullptr;
  return session;
}

bool Session::StartRecording() {
  if (options_.recordFile.empty()) return true;
  RecordSettings settings{.file = options_.recordFile,
                          .seed = options_.seed,
                          .hashEvery = options_.hashEvery,
                          .snapshotEvery = options_.snapshotEvery,
                          .prefs = startPrefs_};
  Result<std::unique_ptr<Recorder>> started = Recorder::Start(settings, scene_, *content_);
  if (!started) return RecordingFailed(started.Error());
  recorder_ = std::move(started.Value());
  return true;
}

bool Session::RecordingFailed(const std::string& why) {
  // Dropping the recorder makes EndFrame and FinishRecording return true from here on, so a
  // best-effort run warns once and plays on. `why` must not refer to anything inside the recorder,
  // which is gone before the text is used.
  recorder_.reset();
  if (options_.recordBestEffort) {
    scene_.log().Warning("app", why + "; the session is not recorded");
    return true;
  }
  std::fprintf(stderr, "inkcover: %s\n", why.c_str());
  return false;
}

bool Session::EndFrame(float seconds) {
  if (!recorder_) return true;
  Result<void> recorded = recorder_->AfterFrame(seconds);
  // False tells the caller to stop, and comes back just when the recording was not best effort.
  return recorded || RecordingFailed(recorded.Error());
}

bool Session::FinishRecording() {
  if (!recorder_) return true;
  Result<void> done = recorder_->Finish();
  // Released whether or not Finish worked; its destructor writes no second end, as Finish has
  // already marked it finished.
  recorder_.reset();
  return done || RecordingFailed(done.Error());
}

bool Session::SetPointerSource() {
  if (!options_.scriptFile.empty()) {
    Result<PointerScript> script = LoadPointerScript(options_.scriptFile);
    if (!script) {
      std::fprintf(stderr, "inkcover: %s\n", script.Error().c_str());
      return false;
    }
    Input::Of(scene_).SetSource(std::make_unique<ScriptPointerSource>(script.Value()));
  }
  if (options_.autoplay) {
    auto bot = std::make_unique<Autoplay>(
        scene_, Autoplay::Options{.shootEnemies = !options_.botIgnoresEnemies,
                                  .levels = options_.autoplayLevels,
                                  .oneAttempt = !options_.level.empty(),
                                  .skill = SkillNamed(options_.botSkill).value_or(kExpert),
                                  .seed = options_.seed});
    // Input takes ownership of the bot; bot_ is a plain pointer to it, taken before the move
    // empties `bot`.
    bot_ = bot.get();
    Input::Of(scene_).SetSource(std::move(bot));
  }
  if (options_.randomPointer) {
    Input::Of(scene_).SetSource(std::make_unique<RandomFinger>(scene_, options_.seed));
  }
  return true;
}

void Session::SetBot(bool on) {
  // Asking for the state already in force changes nothing, so a running bot is not replaced by a
  // fresh one.
  if (on == (bot_ != nullptr)) return;
  Input& input = Input::Of(scene_);
  if (!on) {
    input.SetSource(nullptr);
    bot_ = nullptr;
    // The bot may have been removed in the middle of a press; an Up at the last position keeps the
    // pointer from staying down.
    input.Push({.phase = PointerPhase::Up, .position = input.Position()});
    return;
  }
  // Just the enemy option is passed on; the level count, skill and seed are left at Autoplay's
  // defaults, unlike in SetPointerSource.
  auto bot = std::make_unique<Autoplay>(
      scene_, Autoplay::Options{.shootEnemies = !options_.botIgnoresEnemies});
  bot_ = bot.get();
  input.SetSource(std::move(bot));
}

bool Session::WriteDumps(long frame) const {
  for (const SceneDumpRequest& dump : options_.dumps) {
    // The scan goes on after a match, as several dumps may ask for the same frame.
    if (dump.frame != frame) continue;
    std::ofstream out(dump.file, std::ios::binary | std::ios::trunc);
    out << DumpScene(scene_, &content_->assets()) << '\n';
    // Closed before the test, so that an error in writing out the buffered text is seen as well.
    out.close();
    if (!out) {
      std::fprintf(stderr, "inkcover: cannot write the scene dump %s\n", dump.file.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace ink
