// layer_check: holds every #include of the tree to the layer order of layers.txt. The suite
// runs it on the source tree; by hand: build/release/tools/layer_check [ROOT].
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/include_layers.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Checks that every #include runs down the layers of ROOT/layers.txt.\n"
      "Exit status: 0 when every include keeps to them, 1 when one does not (each on\n"
      "stderr as FILE:LINE: reason), 2 for a bad command line or layers file.",
      "layer_check"};
  std::string root = ".";
  app.add_option("root", root, "the repository's root (default: this folder)")
      ->check(CLI::ExistingDirectory);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "layer_check: %s\ntry 'layer_check --help'\n", e.what());
    return 2;
  }
  std::ifstream in(root + "/layers.txt");
  if (!in) {
    std::fprintf(stderr, "layer_check: %s/layers.txt: cannot be read\n", root.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  ink::Result<ink::tools::LayerOrder> order = ink::tools::ParseLayers(text.str(), "layers.txt");
  if (!order) {
    std::fprintf(stderr, "layer_check: %s\n", order.Error().c_str());
    return 2;
  }
  std::vector<std::string> problems = ink::tools::CheckIncludes(root, order.Value());
  for (const std::string& line : problems) std::fprintf(stderr, "%s\n", line.c_str());
  if (problems.empty()) {
    std::printf("layer_check: every include keeps to layers.txt\n");
    return 0;
  }
  std::fprintf(stderr, "layer_check: %zu include(s) run against layers.txt\n", problems.size());
  return 1;
}
