// layer_check: holds every #include of the tree to the layer order of layers.txt. The suite
// runs it on the source tree; by hand: build/release/tools/layer_check [ROOT].
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "tools/include_layers.h"

namespace {

constexpr const char* kSynopsis =
    "usage: layer_check [ROOT]\n"
    "  Checks that every #include under ROOT (default: this folder) keeps to the layers of\n"
    "  ROOT/layers.txt, and names each one that does not by file and line.";
constexpr const char* kExitStatus =
    "Exit status: 0 when every include keeps to the layers, 1 when one does not (each on\n"
    "stderr), 2 for a bad command line or a bad layers.txt.";

// Reads the whole file into memory before parsing. A file that cannot be opened and one that does
// not parse both come back as a Failure, which Run turns into exit status 2.
ink::Result<ink::tools::LayerOrder> ReadLayers(const std::string& root) {
  std::ifstream in(root + "/layers.txt");
  if (!in) return ink::Failure{root + "/layers.txt: cannot be read"};
  std::stringstream text;
  text << in.rdbuf();
  return ink::tools::ParseLayers(text.str(), "layers.txt");
}

int Run(int argc, char** argv) {
  CLI::App app;
  app.description(kSynopsis);
  app.footer(kExitStatus);
  app.formatter(std::make_shared<ink::HelpLayout>(18));
  app.set_help_flag("--help,-h", "show this");
  std::string root = ".";
  // The check applies to a folder named on the command line; without one, root keeps "." and the
  // tree is the current folder.
  app.add_option("ROOT", root, "the repository's root")->check(CLI::ExistingDirectory);
  // The help exception derives from ParseError, so it has to be caught first.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    return ink::UsageError("layer_check", e.what());
  }
  ink::Result<ink::tools::LayerOrder> order = ReadLayers(root);
  if (!order) {
    std::fprintf(stderr, "layer_check: %s\n", order.Error().c_str());
    // Status 2 and not 1, so that a caller can tell an unusable layers.txt from includes that
    // break it.
    return 2;
  }
  std::vector<std::string> problems = ink::tools::CheckIncludes(root, order.Value());
  // Each problem is one line, so the size of the list is the count reported at the end.
  for (const std::string& line : problems) std::fprintf(stderr, "%s\n", line.c_str());
  if (problems.empty()) {
    std::printf("layer_check: every include keeps to layers.txt\n");
    return 0;
  }
  std::fprintf(stderr, "layer_check: %zu include(s) run against layers.txt\n", problems.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  return ink::GuardedMain("layer_check", Run, argc, argv);
}
