// inkcover: the game's entry point. Parses the command line and hands over to a runner.
// Exit status: 0 when the run went as asked, 1 when it failed, 2 for a bad command line (and
// for a window without a display).
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/replay_player.h"
#include "app/windowed.h"

namespace {

int Run(int argc, char** argv) {
  ink::Result<ink::Options> parsed = ink::ParseOptions({argv + 1, argv + argc});
  if (!parsed) {
    return ink::UsageError("inkcover", parsed.Error());
  }
  const ink::Options& options = parsed.Value();
  if (options.help) {
    std::fputs(ink::Usage().c_str(), stdout);
    return 0;
  }
  if (!options.replayFile.empty() && options.headless) return ink::RunReplayHeadless(options);
  // Screenshots come from the fixed frame time, so the same command gives the same picture.
  if (options.headless || !options.screenshots.empty()) return ink::RunHeadless(options);
  return ink::RunWindowed(options);
}

}  // namespace

int main(int argc, char** argv) {
  return ink::GuardedMain("inkcover", Run, argc, argv);
}
