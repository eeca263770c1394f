// inkcover: the game's entry point. Parses the command line and hands over to a runner.
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/windowed.h"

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
  // Screenshots come from the fixed frame time, so the same command gives the same picture.
  if (options->headless || !options->screenshots.empty()) return ink::RunHeadless(*options);
  return ink::RunWindowed(*options);
}
