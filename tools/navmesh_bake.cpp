// navmesh_bake: bakes the navmesh of each named level into the build folder. The build runs it
// for every content/levels/*.json; it is also handy by hand after editing a level.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_components.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace {

constexpr const char* kSynopsis =
    "usage: navmesh_bake --content DIR --out DIR LEVEL...\n"
    "  Bakes the navmesh of each LEVEL (DIR/levels/LEVEL.json, e.g. level01) from its floors\n"
    "  and walls (static box and mesh colliders) into OUT/LEVEL.navmesh. The file is tied to\n"
    "  the level file's bytes: the game refuses it once the level changes, until it is rebaked.";
constexpr const char* kExitStatus =
    "Exit status: 0 when every level baked, 1 when one failed (its message on stderr), 2 for a\n"
    "bad command line.";

struct Args {
  std::string content;
  std::string out;
  std::vector<std::string> levels;
};

void Declare(CLI::App& app, Args& args) {
  app.description(kSynopsis);
  app.footer(kExitStatus);
  app.formatter(std::make_shared<ink::HelpLayout>(18));
  app.set_help_flag("--help,-h", "show this");
  app.allow_extras();  // unknown options are refused in this tool's own words
  // Given twice, the later folder counts.
  auto folder = [&app](const char* name, std::string& into, const char* help) {
    app.add_option(name, into, help)
        ->option_text("DIR")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  };
  folder("--content", args.content, "the content folder");
  folder("--out", args.out, "where the .navmesh files go (created if missing)");
  app.add_option("LEVEL", args.levels, "the levels to bake");
}

// What CLI11 lets through and this tool still refuses.
ink::Result<void> Check(const CLI::App& app, const Args& args) {
  if (std::vector<std::string> rest = app.remaining(); !rest.empty()) {
    return ink::Failure{"unknown option " + rest.front()};
  }
  if (args.content.empty() || args.out.empty()) {
    return ink::Failure{"--content and --out are required"};
  }
  if (args.levels.empty()) return ink::Failure{"name at least one level"};
  return {};
}

// Written beside the target and renamed over it, so a crash or a full disk never leaves a
// half-written navmesh where the game would look for one.
ink::Result<void> WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return ink::Failure{temp.string() + ": cannot write"};
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::string why = ec.message();
    std::filesystem::remove(temp, ec);
    return ink::Failure{path.string() + ": cannot write (" + why + ")"};
  }
  return {};
}

int Bake(const Args& args) {
  ink::SceneOptions options;
  options.logToStderr = false;
  ink::Scene scene(options);
  ink::ComponentRegistry registry;
  ink::RegisterPlatformComponents(registry);
  ink::RegisterGameComponents(registry);
  ink::Content content(args.content, registry, scene.log());
  ink::RegisterPlatformAssets(content);
  // The level names its own navmesh, which is missing or stale until this bake is done.
  ink::RegisterNavMeshPlaceholders(content);

  int failures = 0;
  for (const std::string& level : args.levels) {
    ink::Result<std::string> bytes = ink::BakeLevelNavMesh(content, scene, level);
    ink::Result<void> written =
        bytes ? WriteFile(std::filesystem::path(args.out) / (level + ".navmesh"), bytes.Value())
              : ink::Failure{bytes.Error()};
    if (written) continue;
    std::fprintf(stderr, "navmesh_bake: %s\n", written.Error().c_str());
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

int Run(int argc, char** argv) {
  Args args;
  CLI::App app;
  Declare(app, args);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ArgumentMismatch&) {
    // Both options take one folder, so only the last word can have gone without it.
    return ink::UsageError("navmesh_bake", std::string(argv[argc - 1]) + " needs a folder");
  } catch (const CLI::ParseError& e) {
    return ink::UsageError("navmesh_bake", e.what());
  }
  if (ink::Result<void> ok = Check(app, args); !ok)
    return ink::UsageError("navmesh_bake", ok.Error());
  return Bake(args);
}

}  // namespace

int main(int argc, char** argv) {
  return ink::GuardedMain("navmesh_bake", Run, argc, argv);
}
