/*
 * Plays levels in bulk by running the game binary as child processes and averaging what their
 * traces say. RunPlaytest makes one job for each level, skill and seed, and RunAll keeps a limited
 * number of processes going, collecting them with waitpid on a single thread. When one exits with
 * status 0, its trace goes through ReadRun into the matching SkillResult before its folder is
 * deleted. Those results hold sums until Complete turns them into means, once, after the last run.
 * A failed launch or run stops new launches and fails the whole call.
 */
#include "tools/playtest.h"

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

extern char** environ;

namespace ink::tools {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Job {
  size_t level = 0;
  size_t skill = 0;
  int seed = 1;
  fs::path dir;  // the run's data folder, its trace inside
};

// Counts the processors in this process's affinity mask, not those of the machine, so a run pinned
// to 4 of 16 gets 4. Falls back to 1 if the mask cannot be read.
int Cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
}

// Starts the game on one level at one skill and seed; its stdout goes nowhere and its stderr
// into the run's folder, to say why when it fails.
Result<pid_t> Spawn(const PlaytestSettings& s, const std::string& level, const Job& job) {
  const std::string seed = std::to_string(job.seed);
  const std::string trace = (job.dir / "trace.jsonl").string();
  const std::string data = job.dir.string();
  const std::string errors = (job.dir / "stderr.txt").string();
  std::vector<std::string> args = {
      s.game,        "--headless", "--autoplay", "--skill", s.skills[job.skill],
      "--seed",      seed,         "--level",    level,     "--content",
      s.contentRoot, "--data-dir", data,         "--trace", trace};
  // These pointers reach into the strings of `args`, which must stay unchanged until the spawn.
  // The closing null is how the child finds the end of the list.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so the message is built from `failed` and not
  // from errno.
  int failed = posix_spawn(&pid, s.game.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed) return Failure{"cannot start " + s.game + ": " + std::strerror(failed)};
  return pid;
}

// On a terminal the line is rewritten at every run; in a log, a line at every tenth of the way.
void Progress(const PlaytestSettings& s, size_t done, size_t total, Clock::time_point start) {
  if (!s.progress) return;
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  // RunAll calls this after counting a run, so `done` is at least 1 and `done - 1` cannot wrap. In
  // a log with 60 runs, run 6 prints because 60 / 60 is 1 while 50 / 60 is 0; run 7 gives 1 both
  // times and stays quiet.
  if (isatty(fileno(s.progress))) {
    std::fprintf(s.progress, "\rplaytest: %zu/%zu runs, %.0f s", done, total, elapsed);
    if (done == total) std::fputc('\n', s.progress);
  } else if (done == total || (done * 10 / total) != ((done - 1) * 10 / total)) {
    std::fprintf(s.progress, "playtest: %zu/%zu runs, %.0f s\n", done, total, elapsed);
  }
  std::fflush(s.progress);
}

// The game's last words on stderr: the reason it gives for a failure.
std::string LastLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  // A missing or empty file gives an empty string, so the caller can append the result as it is.
  return last.empty() ? "" : ": " + last;
}

void Add(SkillResult& into, const RunResult& run) {
  into.meanSeconds += run.seconds;  // a sum until the report is complete
  ++into.runs;
  if (run.won) {
    into.meanWinSeconds += run.seconds;
    ++into.wins;
  } else {
    ++into.losses[run.cause];
  }
}

// Turns the sums left by Add into means; a second call would divide them again. The level's totals
// are taken before each division, so every run weighs the same: one novice win of 40 s and three
// expert wins adding up to 60 s give 100 / 4 = 25 s, not the 30 s midway between the two skills'
// means.
void Complete(LevelReport& level) {
  double sum = 0.0, winSum = 0.0;
  int runs = 0, wins = 0;
  for (auto& [name, skill] : level.skills) {
    sum += skill.meanSeconds;
    winSum += skill.meanWinSeconds;
    runs += skill.runs;
    wins += skill.wins;
    if (skill.runs > 0) skill.meanSeconds /= skill.runs;
    if (skill.wins > 0) skill.meanWinSeconds /= skill.wins;
  }
  level.meanSeconds = runs > 0 ? sum / runs : 0.0;
  level.meanWinSeconds = wins > 0 ? winSum / wins : 0.0;
}

// Runs every job, at most `jobs` at once, and hands each finished one to `done`.
Result<void> RunAll(const PlaytestSettings& s, const std::vector<PlaytestLevel>& levels,
                    std::vector<Job>& jobs, const std::function<Result<void>(const Job&)>& done) {
  const size_t most = size_t(s.jobs > 0 ? s.jobs : 2 * Cores());
  std::map<pid_t, size_t> running;
  size_t next = 0, finished = 0;
  const Clock::time_point start = Clock::now();
  Result<void> outcome;
  while (finished < jobs.size()) {
    // After a failure no new game starts, but those still running are waited for.
    while (outcome && next < jobs.size() && running.size() < most) {
      std::error_code ec;
      fs::create_directories(jobs[next].dir, ec);
      Result<pid_t> pid = Spawn(s, levels[jobs[next].level].name, jobs[next]);
      if (!pid) {
        outcome = Failure{pid.Error()};
        break;
      }
      running[pid.Value()] = next++;
    }
    // Reached with nothing running only when a launch failed and no earlier game is left to wait
    // for; waitpid would have no child to report.
    if (running.empty()) break;
    int status = 0;
    // Waits for any child of this process, so a pid that is not in `running` is passed over below.
    // An interrupted wait gives -1, which is not in the map either, and the loop simply waits
    // again.
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0 && errno != EINTR) return Failure{std::string("waiting: ") + std::strerror(errno)};
    auto it = running.find(pid);
    if (it == running.end()) continue;
    const Job& job = jobs[it->second];
    running.erase(it);
    ++finished;
    if (!outcome) {
      // The first failure is the one reported.
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      // A game ended by a signal has no exit status and is reported as -1.
      outcome = Failure{levels[job.level].name + " at " + s.skills[job.skill] + ", seed " +
                        std::to_string(job.seed) + ": the game exited with status " +
                        std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                        LastLine(job.dir / "stderr.txt")};
    } else {
      // `done` reads the trace, so it has to run before the folder is removed. Calls come one at a
      // time, which lets it update the report without a lock.
      outcome = done(job);
    }
    std::error_code ignored;
    fs::remove_all(job.dir, ignored);
    Progress(s, finished, jobs.size(), start);
  }
  return outcome;
}

}  // namespace

Result<RunResult> ReadRun(const std::string& traceFile) {
  std::ifstream in(traceFile);
  if (!in) return Failure{"cannot read the trace " + traceFile};
  std::optional<double> started;
  std::string line;
  while (std::getline(in, line)) {
    // Only the lines of interest are parsed.
    if (line.find("\"level_started\"") == std::string::npos &&
        line.find("\"outcome\"") == std::string::npos) {
      continue;
    }
    // A line cut short parses to a discarded value, which is not an object, and is skipped instead
    // of throwing.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    const std::string event = j.value("event", "");
    double t = j.value("t", 0.0);
    // Only the first start counts, and the first outcome ends the reading: a start at 2.5 and an
    // outcome at 14.0 give 11.5 s. Without a start the length is 0.
    if (event == "level_started" && !started) started = t;
    if (event != "outcome") continue;
    RunResult run;
    run.won = j.value("outcome", "") == "Win";
    if (!run.won) run.cause = j.value("cause", "unknown");
    run.seconds = started ? t - *started : 0.0;
    return run;
  }
  // A trace that ends without an outcome is a loss with its own cause, not an error, so the
  // playtest carries on.
  return RunResult{.won = false, .cause = "unfinished"};
}

Result<PlaytestReport> RunPlaytest(const PlaytestSettings& settings) {
  PlaytestSettings s = settings;
  // A skill named twice is played once.
  std::vector<std::string> skills;
  for (const std::string& skill : s.skills) {
    if (std::find(skills.begin(), skills.end(), skill) == skills.end()) skills.push_back(skill);
  }
  s.skills = skills;
  Result<std::vector<PlaytestLevel>> levels = ShippedLevels(s.contentRoot, s.levels);
  if (!levels) return Failure{levels.Error()};
  // The runs' data folders go in a private folder of a fresh name.
  std::error_code ec;
  // mkdtemp needs the six trailing X's and overwrites them in place, so `made` holds the real
  // folder name afterwards.
  std::string made = (fs::temp_directory_path(ec) / "inkplaytest.XXXXXX").string();
  if (ec || !mkdtemp(made.data())) {
    return Failure{"no folder for the runs' data: " + (ec ? ec.message() : std::strerror(errno))};
  }
  const fs::path root = made;
  PlaytestReport report{.skills = s.skills, .seeds = s.seeds};
  std::vector<Job> jobs;
  for (size_t l = 0; l < levels.Value().size(); ++l) {
    // Report levels are added in the order of `levels`, so a job's level index is valid in both
    // lists.
    report.levels.push_back({.level = levels.Value()[l]});
    for (size_t k = 0; k < s.skills.size(); ++k) {
      // Every skill gets an entry even before a run is counted, because the table, JSON and chart
      // look skills up with at(), which throws on a missing key.
      report.levels.back().skills[s.skills[k]] = {};
      for (int seed = 1; seed <= s.seeds; ++seed) {
        // The job's index names its folder, so no two runs share one. With 3 skills and 20 seeds,
        // the second level's first job is folder 60.
        jobs.push_back({l, k, seed, root / std::to_string(jobs.size())});
      }
    }
  }
  const Clock::time_point start = Clock::now();
  Result<void> ran = RunAll(s, levels.Value(), jobs, [&](const Job& job) -> Result<void> {
    Result<RunResult> run = ReadRun((job.dir / "trace.jsonl").string());
    if (!run) return Failure{run.Error()};
    Add(report.levels[job.level].skills[s.skills[job.skill]], run.Value());
    return {};
  });
  // Removed before the result is checked, so a failed playtest leaves no data behind either; the
  // game's last stderr line is already in the message.
  fs::remove_all(root, ec);
  if (!ran) return Failure{ran.Error()};
  for (LevelReport& level : report.levels) Complete(level);
  report.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  return report;
}

}  // namespace ink::tools
