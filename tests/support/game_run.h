// Runs the real game binary from an end-to-end test and keeps what it said on stderr. Only
// the app's test program knows where the binary is (INK_BINARY).
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace ink::test {

struct GameRun {
  int exitCode;  // -1 when the game did not exit normally
  std::string err;
  std::string out;
};

// `args` and `prefix` are shell words, quoted by the caller; `prefix` goes before the binary
// (an `env ...` to change its environment).
inline GameRun RunGame(const TempDir& dir, const std::string& args,
                       const std::string& prefix = "") {
  std::string errFile = dir / "stderr.txt";
  std::string outFile = dir / "stdout.txt";
  std::string command =
      prefix + " '" + INK_BINARY + "' " + args + " 2>'" + errFile + "' >'" + outFile + "'";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(errFile), ReadText(outFile)};
}

}  // namespace ink::test
