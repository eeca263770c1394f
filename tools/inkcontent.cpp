// inkcontent: checks the content before it ships, fills a level's lists of walls, floors
// and units from its own tree after the level has been edited, writes levels from a plan,
// and plays every level at every bot skill for the level report.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/content/file_access.h"
#include "tools/level_check.h"
#include "tools/level_collect.h"
#include "tools/level_generate.h"
#include "tools/playtest.h"

namespace {

constexpr const char* kSynopsis =
    "usage: inkcontent validate --content DIR [LEVEL...]\n"
    "       inkcontent collect --content DIR LEVEL [--clear-armies]\n"
    "       inkcontent generate --content DIR --plan FILE [LEVEL...]\n"
    "       inkcontent playtest --content DIR [options] [LEVEL...]";
constexpr const char* kValidateHelp =
    "builds the main scene (DIR/scene.json) and each LEVEL (DIR/levels/LEVEL.json;\n"
    "every level file when none is named) and reports, one line each, whatever\n"
    "the game needs of them and does not get: load and reference errors, the\n"
    "Level's fields, walls without waypoints or out of route order, walls, floors\n"
    "and units missing from the Level's lists, too few squad slots, an incomplete\n"
    "palette, and the level manager's lists of levels.";
constexpr const char* kCollectHelp =
    "builds LEVEL, collects its walls (in route order), floors and units, and\n"
    "writes them into the Level's lists in the file; nodes that must be referred\n"
    "to get an id. Prints what changed.";
constexpr const char* kGenerateHelp =
    "writes each level of the plan FILE (every one when none is named) to\n"
    "DIR/levels/LEVEL.json, its lists collected; a file already as planned is\n"
    "left alone. Prints each file written.";
constexpr const char* kPlaytestHelp =
    "plays each shipped LEVEL (default: all, ordered then random) with the bot at\n"
    "each skill and seed, every run the game headless in its own process and one\n"
    "attempt long, and prints a table: the level's mechanics, mean seconds from\n"
    "the start tap to the outcome (of every run, of the runs won), win rate per\n"
    "skill and how the losses came. Writes the table as JSON and a chart of the\n"
    "win rates as a PNG.";
constexpr const char* kExitStatus =
    "Exit status: 0 when clean (or written), 1 when there are problems (on stderr), 2 for a\n"
    "bad command line.";

// CLI11 writes into these fields by reference while app.parse runs, so the object has to outlive
// the App. A field whose option is not given keeps its default.
struct Args {
  std::string command;  // "validate", "collect" or "generate"
  std::string content;
  std::string plan;
  // Shared by the LEVEL words of all four commands, since at most one command is parsed. Empty
  // stands for every level, except with collect, which needs exactly one name.
  std::vector<std::string> levels;
  bool clearArmies = false;
  ink::tools::PlaytestSettings playtest;
  std::string json = "playtest.json";
  std::string chart = "playtest.png";
};

// Binds the playtest options straight to the settings RunPlaytest receives. The content folder,
// the levels and the progress stream are not set here; Playtest copies them in after the parse.
void DeclarePlaytest(CLI::App& playtest, Args& args) {
  ink::tools::PlaytestSettings& p = args.playtest;
  playtest.add_option("LEVEL", args.levels, "levels to play (default: all)");
  playtest.add_option("--game", p.game, "the inkcover binary (default: the build's, beside this)")
      ->option_text("FILE");
  // N counts the seeds of each skill, so the runs multiply: --seeds 5 with three skills asks for
  // 15 runs of each level. A value outside 1 to 10000 fails the parse.
  playtest.add_option("--seeds", p.seeds, "seeds 1 to N at each skill (default 20)")
      ->option_text("N")
      ->check(CLI::Range(1, 10000));
  // The delimiter splits the list before the check, so each name is tested by itself:
  // "novice,expert" gives two skills, while "novice,hard" is refused during the parse.
  playtest
      .add_option("--skills", p.skills,
                  "skills to play, comma-separated\n(default novice,casual,expert)")
      ->option_text("LIST")
      ->delimiter(',')
      ->check(CLI::IsMember({"novice", "casual", "expert"}));
  playtest.add_option("--jobs", p.jobs, "games at once (default: two a core)")
      ->option_text("N")
      ->check(CLI::Range(1, 1024));
  playtest.add_option("--json", args.json, "the table as JSON (default playtest.json)")
      ->option_text("FILE");
  playtest.add_option("--chart", args.chart, "the chart (default playtest.png)")
      ->option_text("FILE.png");
}

void Declare(CLI::App& app, Args& args) {
  app.description(kSynopsis);
  app.footer(kExitStatus);
  // CLI11 copies the formatter, footer, help flag and allow_extras setting to a subcommand when it
  // is created, so they are set before the add_subcommand calls below.
  app.formatter(std::make_shared<ink::HelpLayout>(18));
  app.set_help_flag("--help,-h", "show this");
  app.require_subcommand(0, 1);  // a second command word is taken as a level name
  app.allow_extras();            // unknown words are refused in this tool's own words
  // --content may come before the command or after it, as each command needs it.
  app.add_option("--content", args.content, "the content folder")
      ->option_text("DIR")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // fallthrough lets a command pass an option it does not know up to the app; without it a
  // --content written after the command word would be left over as unknown.
  CLI::App* validate = app.add_subcommand("validate", kValidateHelp)->fallthrough();
  CLI::App* collect = app.add_subcommand("collect", kCollectHelp)->fallthrough();
  CLI::App* generate = app.add_subcommand("generate", kGenerateHelp)->fallthrough();
  CLI::App* playtest = app.add_subcommand("playtest", kPlaytestHelp)->fallthrough();
  for (CLI::App* command : {validate, collect, generate, playtest}) {
    // Runs when the command's own words have been parsed and records which command it was. The
    // pointer is captured by value because the loop variable is gone by then, while args is the
    // caller's object and still there.
    command->parse_complete_callback([&args, command] { args.command = command->get_name(); });
  }
  validate->add_option("LEVEL", args.levels, "levels to check (default: all)");
  collect->add_option("LEVEL", args.levels, "the level to collect");
  collect->add_flag("--clear-armies", args.clearArmies,
                    "also clear the army of every WallWayPoint the file holds");
  generate->add_option("--plan", args.plan, "the plan of the levels")->option_text("FILE");
  generate->add_option("LEVEL", args.levels, "levels to write (default: all)");
  DeclarePlaytest(*playtest, args);
}

// What CLI11 lets through and this tool still refuses.
ink::Result<void> Check(const CLI::App& app, const Args& args) {
  // remaining(true) also gathers the words left over inside a subcommand. Just the first one is
  // looked at, and this comes before the test for a missing command, so that "inkcontent foo" is
  // answered with "unknown command foo" and not with the general hint.
  if (std::vector<std::string> rest = app.remaining(true); !rest.empty()) {
    const std::string& word = rest.front();
    if (word == "--clear-armies") return ink::Failure{"--clear-armies goes with collect"};
    if (word.starts_with("-")) return ink::Failure{"unknown option " + word};
    if (args.command.empty()) return ink::Failure{"unknown command " + word};
  }
  if (args.command.empty()) {
    return ink::Failure{"name a command: validate, collect, generate or playtest"};
  }
  if (args.content.empty()) return ink::Failure{"--content is required"};
  // Collect takes levels.front() without a test of its own and relies on this.
  if (args.command == "collect" && args.levels.size() != 1) {
    return ink::Failure{"collect takes exactly one level"};
  }
  if (args.command == "generate" && args.plan.empty()) return ink::Failure{"--plan is required"};
  // A level is a file of the content folder's levels/ and nowhere else.
  for (const std::string& level : args.levels) {
    // The folder prefix is added first, so that the rule is applied to the name as it will be used
    // below the content root. An unfit name stops the command before it starts.
    if (!ink::IsSafeContentName("levels/" + level)) {
      return ink::Failure{"not a level name: " + ink::QuoteForMessage(level) + " (" +
                          std::string(ink::kSafeContentNameRule) + ")"};
    }
  }
  return {};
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

// An empty list of changes means the file already matched and was left as it is, which counts as
// success just like a rewritten one.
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

int Generate(const Args& args) {
  ink::Result<std::vector<std::string>> written =
      ink::tools::GenerateAndWrite(args.content, args.plan, args.levels);
  if (!written) {
    std::fprintf(stderr, "inkcontent: %s\n", written.Error().c_str());
    return 1;
  }
  if (written.Value().empty()) std::printf("inkcontent: every planned level is up to date\n");
  for (const std::string& line : written.Value()) std::printf("%s\n", line.c_str());
  return 0;
}

// The game the build made beside this tool (tools/../app/inkcover), or the installed one.
std::string DefaultGame() {
  // The error_code overloads keep a failed lookup from throwing. If the link cannot be read, self
  // is empty and the candidates are tried relative to the current folder.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  // The build's layout is tried first: for a tool in out/tools this looks at
  // out/tools/../app/inkcover, then at out/tools/inkcover for an installed pair.
  for (const char* candidate : {"../app/inkcover", "inkcover"}) {
    if (std::filesystem::is_regular_file(self / candidate, ec)) return (self / candidate).string();
  }
  return "inkcover";
}

int Playtest(Args& args) {
  ink::tools::PlaytestSettings& settings = args.playtest;
  settings.contentRoot = args.content;
  settings.levels = args.levels;
  settings.progress = stderr;
  if (settings.game.empty()) settings.game = DefaultGame();
  ink::Result<ink::tools::PlaytestReport> report = ink::tools::RunPlaytest(settings);
  if (!report) {
    std::fprintf(stderr, "inkcontent: %s\n", report.Error().c_str());
    return 1;
  }
  // Printed before the files are written, so a bad output path does not cost the result of a long
  // run.
  std::fputs(ink::tools::FormatTable(report.Value()).c_str(), stdout);
  std::ofstream json(args.json, std::ios::binary | std::ios::trunc);
  json << ink::tools::ReportJson(report.Value());
  // Closing flushes the buffer, so the test below sees a late write error as well as a failed
  // open; testing before the close could miss a full disk.
  json.close();
  if (!json) {
    std::fprintf(stderr, "inkcontent: cannot write %s\n", args.json.c_str());
    return 1;
  }
  // The JSON is already written at this point and stays there if the chart fails.
  if (ink::Result<void> chart = ink::tools::WriteChart(report.Value(), args.chart); !chart) {
    std::fprintf(stderr, "inkcontent: %s\n", chart.Error().c_str());
    return 1;
  }
  std::printf("inkcontent: wrote %s and %s\n", args.json.c_str(), args.chart.c_str());
  return 0;
}

int Run(int argc, char** argv) {
  Args args;
  CLI::App app;
  Declare(app, args);
  // The help and mismatch exceptions derive from ParseError, so their handlers have to come before
  // the general one.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Asks the formatter for the whole app directly: app.help() would switch to the chosen
    // subcommand's page when -h follows a command.
    std::fputs(app.get_formatter()->make_help(&app, "", CLI::AppFormatMode::All).c_str(), stdout);
    return 0;
  } catch (const CLI::ArgumentMismatch&) {
    // The one option that takes a value, as the last word; --plan takes a file.
    std::string last = argv[argc - 1];
    return ink::UsageError("inkcontent",
                           last + (last == "--plan" ? " needs a file" : " needs a folder"));
  } catch (const CLI::ParseError& e) {
    return ink::UsageError("inkcontent", e.what());
  }
  if (ink::Result<void> ok = Check(app, args); !ok)
    return ink::UsageError("inkcontent", ok.Error());
  // Check has ruled out an empty command, and the name comes from one of the four declared
  // subcommands, so what is left at the last line is collect.
  if (args.command == "generate") return Generate(args);
  if (args.command == "playtest") return Playtest(args);
  return args.command == "validate" ? Validate(args) : Collect(args);
}

}  // namespace

int main(int argc, char** argv) {
  return ink::GuardedMain("inkcontent", Run, argc, argv);
}
