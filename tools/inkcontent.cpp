// inkcontent: checks the content before it ships, and fills a level's lists of walls, floors
// and units from its own tree after the level has been edited.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/content/file_access.h"
#include "tools/level_check.h"
#include "tools/level_collect.h"

namespace {

constexpr const char* kUsage =
    "usage: inkcontent validate --content DIR [LEVEL...]\n"
    "       inkcontent collect --content DIR LEVEL [--clear-armies]\n"
    "  validate  builds the main scene (DIR/scene.json) and each LEVEL (DIR/levels/LEVEL.json;\n"
    "            every level file when none is named) and reports, one line each, whatever\n"
    "            the game needs of them and does not get: load and reference errors, the\n"
    "            Level's fields, walls without waypoints or out of route order, walls, floors\n"
    "            and units missing from the Level's lists, too few squad slots, an incomplete\n"
    "            palette, and the level manager's lists of levels.\n"
    "  collect   builds LEVEL, collects its walls (in route order), floors and units, and\n"
    "            writes them into the Level's lists in the file; nodes that must be referred\n"
    "            to get an id. With --clear-armies it also clears the army of every\n"
    "            WallWayPoint the file holds. Prints what changed.\n"
    "  --content DIR   the content folder\n"
    "  --help          show this\n"
    "Exit status: 0 when clean (or written), 1 when there are problems (on stderr), 2 for a\n"
    "bad command line.\n";

struct Args {
  std::string command;
  std::string content;
  std::vector<std::string> levels;
  bool clearArmies = false;
  bool help = false;
};

bool Parse(int argc, char** argv, Args& args, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      args.help = true;
    } else if (arg == "--content") {
      if (i + 1 >= argc) {
        error = "--content needs a folder";
        return false;
      }
      args.content = argv[++i];
    } else if (arg == "--clear-armies") {
      args.clearArmies = true;
    } else if (arg.starts_with("-")) {
      error = "unknown option " + arg;
      return false;
    } else if (args.command.empty()) {
      args.command = arg;
    } else {
      args.levels.push_back(arg);
    }
  }
  if (args.help) return true;
  if (args.command != "validate" && args.command != "collect") {
    error = args.command.empty() ? "name a command: validate or collect"
                                 : "unknown command " + args.command;
  } else if (args.content.empty()) {
    error = "--content is required";
  } else if (args.command == "collect" && args.levels.size() != 1) {
    error = "collect takes exactly one level";
  } else if (args.command == "validate" && args.clearArmies) {
    error = "--clear-armies goes with collect";
  }
  // A level is a file of the content folder's levels/ and nowhere else.
  for (const std::string& level : args.levels) {
    if (error.empty() && !ink::IsSafeContentName("levels/" + level)) {
      error = "not a level name: " + ink::QuoteForMessage(level) + " (" +
              std::string(ink::kSafeContentNameRule) + ")";
    }
  }
  return error.empty();
}

int Validate(const Args& args) {
  std::vector<std::string> problems = ink::tools::Validate(args.content, args.levels);
  for (const std::string& line : problems) std::fprintf(stderr, "%s\n", line.c_str());
  if (problems.empty()) {
    std::printf("inkcontent: %s: no problems\n", args.content.c_str());
    return 0;
  }
  std::fprintf(stderr, "inkcontent: %zu problem(s)\n", problems.size());
  return 1;
}

int Collect(const Args& args) {
  const std::string& level = args.levels.front();
  ink::Result<std::vector<std::string>> changes =
      ink::tools::CollectAndWrite(args.content, level, {.clearArmies = args.clearArmies});
  if (!changes) {
    std::fprintf(stderr, "inkcontent: %s\n", changes.Error().c_str());
    return 1;
  }
  if (changes.Value().empty()) {
    std::printf("inkcontent: %s: up to date, not rewritten\n", level.c_str());
    return 0;
  }
  for (const std::string& line : changes.Value())
    std::printf("%s: %s\n", level.c_str(), line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  std::string error;
  if (!Parse(argc, argv, args, error)) {
    std::fprintf(stderr, "inkcontent: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (args.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return args.command == "validate" ? Validate(args) : Collect(args);
}
