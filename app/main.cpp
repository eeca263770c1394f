// inkcover: the game's entry point. Parses the command line and hands over to the runner.
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ink::ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "inkcover: %s\n%s", error.c_str(), ink::Usage());
    return 2;
  }
  if (options->help) {
    std::fputs(ink::Usage(), stdout);
    return 0;
  }
  if (!options->headless) {
    std::fprintf(stderr,
                 "inkcover: this build has no window yet; run it with --headless "
                 "(see --help)\n");
    return 2;
  }
  return ink::RunHeadless(*options);
}
