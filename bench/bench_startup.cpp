// Cold start to the first rendered frame, process against process: the game asked for a
// screenshot of its first frame (`--screenshot 1:FILE`, a fresh data folder each run) against
// the blank-frame yardstick, which only opens the same off-screen GL ES 3 context, clears and
// reads a frame back. Run in turn, so both see the machine alike; the ratio is the figure.
// Twice over: with Mesa's shader cache off (the first start on a machine) and warm (a
// player's later starts). INK_BENCH_GAME names another build of the game to time instead,
// for a before and after.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Seconds the program took from its start to its exit, or a negative number on failure.
double TimeProcess(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1.0;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
  const bool warmCache = state.range(0) != 0;
  const fs::path scratch =
      fs::temp_directory_path() / ("ink_bench_startup_" + std::to_string(getpid()));
  fs::create_directories(scratch);
  setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);  // never the user's own cache
  setenv("MESA_SHADER_CACHE_DISABLE", warmCache ? "false" : "true", 1);
  const char* other = std::getenv("INK_BENCH_GAME");
  const std::string binary = other && *other ? other : INK_BINARY;
  int run = 0;
  auto game = [&] {
    fs::path data = scratch / ("data" + std::to_string(run++));
    fs::create_directories(data);
    return TimeProcess({binary, "--screenshot", "1:" + (scratch / "first.png").string(),
                        "--data-dir", data.string()});
  };
  if (warmCache) game();  // fills the cache
  std::vector<double> games, blanks, ratios;
  for (auto _ : state) {
    double blank = TimeProcess({INK_BLANK_FRAME});
    double played = game();
    if (blank <= 0.0 || played <= 0.0) {
      state.SkipWithError("the game or the blank frame failed");
      break;
    }
    state.SetIterationTime(played);
    games.push_back(played);
    blanks.push_back(blank);
    ratios.push_back(played / blank);
  }
  state.counters["game_s"] = Median(games);
  state.counters["blank_s"] = Median(blanks);
  state.counters["ratio"] = Median(ratios);
  fs::remove_all(scratch);
}
BENCHMARK(BM_ColdStartToFirstFrame)
    ->ArgName("warmShaderCache")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
