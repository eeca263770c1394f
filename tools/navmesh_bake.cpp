// navmesh_bake: bakes the navmesh of each named level into the build folder. The build runs it
// for every content/levels/*.json; it is also handy by hand after editing a level.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_components.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace {

constexpr const char* kUsage =
    "usage: navmesh_bake --content DIR --out DIR LEVEL...\n"
    "  Bakes the navmesh of each LEVEL (DIR/levels/LEVEL.json, e.g. level01) from its floors\n"
    "  and walls (static box and mesh colliders) into OUT/LEVEL.navmesh. The file is tied to\n"
    "  the level file's bytes: the game refuses it once the level changes, until it is rebaked.\n"
    "  --content DIR   the content folder\n"
    "  --out DIR       where the .navmesh files go (created if missing)\n"
    "  --help          show this\n"
    "Exit status: 0 when every level baked, 1 when one failed (its message on stderr), 2 for a\n"
    "bad command line.\n";

struct Args {
  std::string content;
  std::string out;
  std::vector<std::string> levels;
  bool help = false;
};

bool Parse(int argc, char** argv, Args& args, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      args.help = true;
    } else if (arg == "--content" || arg == "--out") {
      if (i + 1 >= argc) {
        error = arg + " needs a folder";
        return false;
      }
      (arg == "--content" ? args.content : args.out) = argv[++i];
    } else if (arg.starts_with("-")) {
      error = "unknown option " + arg;
      return false;
    } else {
      args.levels.push_back(arg);
    }
  }
  if (args.help) return true;
  if (args.content.empty() || args.out.empty())
    error = "--content and --out are required";
  else if (args.levels.empty())
    error = "name at least one level";
  return error.empty();
}

// Written beside the target and renamed over it, so a crash or a full disk never leaves a
// half-written navmesh where the game would look for one.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      error = temp.string() + ": cannot write";
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = path.string() + ": cannot write (" + ec.message() + ")";
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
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
    std::string error;
    if (bytes) {
      std::filesystem::path out = std::filesystem::path(args.out) / (level + ".navmesh");
      if (WriteFile(out, bytes.Value(), error)) continue;
    } else {
      error = bytes.Error();
    }
    std::fprintf(stderr, "navmesh_bake: %s\n", error.c_str());
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  std::string error;
  if (!Parse(argc, argv, args, error)) {
    std::fprintf(stderr, "navmesh_bake: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (args.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return Bake(args);
}
