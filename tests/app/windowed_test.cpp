// The windowed game end to end on a real X server (Xvfb): the game opens its window, a real
// mouse click from xdotool reaches a UI button through SDL, the X screen shows the scene, and
// the shipped game's first level is won and the second reached with the mouse alone.
// Every process the test starts is stopped on every path, and every wait has a deadline.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace ink {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// A program found on PATH, or empty.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// A child process started from an argument list (no shell), with extra environment entries,
// its output in files. Stopped with SIGTERM, then SIGKILL, when it goes out of scope; it also
// dies with the test, so a crashed test leaves no server or game behind.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& out, const std::string& err, int keepFd = -1) {
    std::vector<std::string> environment = env;
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      std::string key = entry.substr(0, entry.find('='));
      bool overridden = false;
      for (const std::string& mine : env) overridden |= mine.starts_with(key + "=");
      if (!overridden) environment.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0) _exit(127);
    dup2(outFd, 1);
    dup2(errFd, 2);
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keepFd) close(fd);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ~Process() { Stop(5s); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return pid_ > 0; }
  // The exit code once it has exited (-1 when a signal ended it), else nothing.
  std::optional<int> Exited() {
    if (exitCode_ || pid_ <= 0) return exitCode_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return exitCode_;
  }
  // Waits until it exits or the time is up; the exit code, or nothing when it still runs.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    for (auto end = Clock::now() + limit; !Exited() && Clock::now() < end;) {
      std::this_thread::sleep_for(10ms);
    }
    return Exited();
  }
  // Asks it to quit (SDL turns SIGTERM into a quit event); kills it if it takes too long.
  std::optional<int> Stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0 || Exited()) return exitCode_;
    kill(pid_, SIGTERM);
    if (auto code = Wait(grace)) return code;
    kill(pid_, SIGKILL);
    Wait(5s);
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

// Runs a short command to its end, within a deadline; its standard output, or nothing.
std::optional<std::string> RunTool(const TempDir& dir, const std::vector<std::string>& args,
                                   const std::vector<std::string>& env) {
  Process tool(args, env, dir / "tool.out", dir / "tool.err");
  auto code = tool.Wait(10s);
  if (code != 0) return std::nullopt;
  return ReadText(dir / "tool.out");
}

// Polls until `done` holds or the time is up.
bool WaitUntil(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  for (auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
    if (done()) return true;
  }
  return done();
}

// An X screen dumped by Xvfb's -fbdir: an XWD file, header fields big-endian, then the
// colour map, then the pixels of a 32-bit ZPixmap in the byte order the header names.
class XwdScreen {
 public:
  explicit XwdScreen(std::string bytes) : bytes_(std::move(bytes)) {}

  // Empty when the file is one this reader can take; else what is wrong with it.
  std::string Check() const {
    if (bytes_.size() < 100) return "shorter than an XWD header";
    if (Field(1) != 7 || Field(2) != 2 || Field(11) != 32) {
      return "not a version 7, 32-bit ZPixmap XWD file";
    }
    if (Field(12) < Field(4) * 4) return "rows shorter than the width";
    if (Data() + size_t(Field(12)) * Height() > bytes_.size()) return "truncated";
    return "";
  }
  int Width() const { return int(Field(4)); }
  int Height() const { return int(Field(5)); }
  // 0..255 per channel at x, y from the top left.
  std::array<int, 3> At(int x, int y) const {
    const auto* p =
        reinterpret_cast<const uint8_t*>(&bytes_[Data() + size_t(y) * Field(12) + x * 4]);
    uint32_t v = Field(7) == 0 ? uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24
                               : uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    return {Channel(v, Field(14)), Channel(v, Field(15)), Channel(v, Field(16))};
  }

 private:
  uint32_t Field(int i) const {
    const auto* p = reinterpret_cast<const uint8_t*>(&bytes_[size_t(i) * 4]);
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
  // The header, then one 12-byte XWDColor for each colour.
  size_t Data() const { return size_t(Field(0)) + size_t(Field(19)) * 12; }
  static int Channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    int shift = __builtin_ctz(mask);
    return int(((v & mask) >> shift) * 255 / (mask >> shift));
  }

  std::string bytes_;
};

testing::AssertionResult Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(got[i] - want[i]) > tolerance) {
      return testing::AssertionFailure()
             << "(" << got[0] << ", " << got[1] << ", " << got[2] << "), expected (" << want[0]
             << ", " << want[1] << ", " << want[2] << ")";
    }
  }
  return testing::AssertionSuccess();
}

// The game on its own X server, and the few things every windowed test does with them.
// Members go out of scope in reverse: the game is stopped before its server, both before
// their folder is removed.
class Windowed : public testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = FindProgram("Xvfb");
    xdotool_ = FindProgram("xdotool");
    if (xvfb_.empty() || xdotool_.empty()) {
      GTEST_SKIP() << "needs Xvfb and xdotool on PATH; scripts/setup installs them";
    }
    std::filesystem::create_directories(dir_ / "data");
  }

  // A 640x1024 screen, larger than the window, so the test must find where the window is;
  // its framebuffer is dumped to Xvfb_screen0 in the test's folder.
  void StartServer() {
    int displayPipe[2];
    ASSERT_EQ(pipe(displayPipe), 0);
    server_.emplace(std::vector<std::string>{xvfb_, "-displayfd", std::to_string(displayPipe[1]),
                                             "-screen", "0", "640x1024x24", "-fbdir", dir_.Path(),
                                             "-nolisten", "tcp", "-noreset"},
                    std::vector<std::string>{}, dir_ / "xvfb.out", dir_ / "xvfb.err",
                    displayPipe[1]);
    close(displayPipe[1]);
    if (!server_->Started()) close(displayPipe[0]);
    ASSERT_TRUE(server_->Started());
    // Xvfb picks a free display itself and writes its number once it accepts connections.
    std::string number;
    pollfd readable{displayPipe[0], POLLIN, 0};
    for (char c = 0;
         poll(&readable, 1, 10'000) == 1 && read(displayPipe[0], &c, 1) == 1 && c != '\n';) {
      number += c;
    }
    close(displayPipe[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadText(dir_ / "xvfb.err");
    display_ = "DISPLAY=:" + number;
  }

  // The real binary in a window on the server, with an empty data folder and a trace; `args`
  // come first (the content folder, when not the shipped one).
  void StartGame(std::vector<std::string> args = {}) {
    args.insert(args.begin(), INK_BINARY);
    // The test stops the game itself; the frame count only ends a run it lost track of.
    args.insert(args.end(),
                {"--data-dir", dir_ / "data", "--trace", TracePath(), "--frames", "1000000"});
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> env = {
        display_, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1",
        "MESA_SHADER_CACHE_DIR=" + (dir_ / "shader-cache"),
        // Mesa's software driver is unloaded when SDL closes the X display at exit, and its
        // one-time allocations then read as leaks without a stack to tell them by; the same
        // game code is leak-checked by the headless runs.
        "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"};
    game_.emplace(args, env, dir_ / "game.out", dir_ / "game.err");
    ASSERT_TRUE(game_->Started());
  }

  // Waits for the game's window and reads where it is on the screen.
  void FindWindow() {
    std::string window;
    WaitUntil(30s, [&] {
      if (game_->Exited()) return true;
      auto found = Xdotool({"search", "--onlyvisible", "--name", "^Inkcover$"});
      if (found && !found->empty()) window = found->substr(0, found->find('\n'));
      return !window.empty();
    });
    ASSERT_FALSE(window.empty()) << "no window appeared" << GameSays();

    auto geometry = Xdotool({"getwindowgeometry", "--shell", window});
    ASSERT_TRUE(geometry);
    std::map<std::string, int> at;
    std::istringstream lines(*geometry);
    for (std::string line; std::getline(lines, line);) {
      if (auto eq = line.find('='); eq != std::string::npos) {
        at[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
      }
    }
    ASSERT_EQ(at["WIDTH"], 540);
    ASSERT_EQ(at["HEIGHT"], 960);
    ASSERT_TRUE(at["X"] >= 0 && at["Y"] >= 0 && at["X"] + 540 <= 640 && at["Y"] + 960 <= 1024)
        << "the window is not wholly on the screen: " << *geometry;
    windowX_ = at["X"];
    windowY_ = at["Y"];
  }

  // Window pixels from the bottom left (the game's) to screen pixels from the top left (X's).
  std::pair<int, int> Screen(int x, int y) const { return {windowX_ + x, windowY_ + 959 - y}; }

  std::optional<std::string> Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), xdotool_);
    return RunTool(dir_, args, {display_});
  }
  // Puts the pointer on a window pixel; true once X has moved it.
  bool PointAt(int x, int y) {
    auto [sx, sy] = Screen(x, y);
    return bool(Xdotool({"mousemove", "--sync", std::to_string(sx), std::to_string(sy)}));
  }

  std::string TracePath() const { return dir_ / "trace.jsonl"; }
  // The trace's whole lines so far: the last one may still be being written.
  std::vector<nlohmann::json> Trace() const {
    std::vector<nlohmann::json> events;
    std::istringstream in(ReadText(TracePath()));
    for (std::string line; std::getline(in, line);) {
      if (in.eof()) break;
      auto event = nlohmann::json::parse(line, nullptr, false);
      if (event.is_object()) events.push_back(std::move(event));
    }
    return events;
  }
  // Where in the trace the first event with all of `fields` is, if it is there.
  std::optional<size_t> Find(const nlohmann::json& fields) const {
    std::vector<nlohmann::json> events = Trace();
    for (size_t i = 0; i < events.size(); ++i) {
      bool all = true;
      for (auto& [key, value] : fields.items()) {
        all = all && events[i].contains(key) && events[i][key] == value;
      }
      if (all) return i;
    }
    return std::nullopt;
  }
  bool Saw(const nlohmann::json& fields) const { return bool(Find(fields)); }
  // What a failure shows: the trace and the game's own log.
  std::string GameSays() const {
    return "\ntrace:\n" + ReadText(TracePath()) + "game's stderr:\n" + ReadText(dir_ / "game.err");
  }

  TempDir dir_;
  std::string xvfb_, xdotool_, display_;
  std::optional<Process> server_;
  std::optional<Process> game_;
  int windowX_ = 0, windowY_ = 0;
};

// A camera looking at a red box in a lit scene over a blue background, and a green button
// under a canvas scaled from 1080x1920: in the default 540x960 window it is the 200x80 pixels
// around (270, 150), counted from the bottom left.
void WriteContent(const TempDir& dir) {
  std::filesystem::create_directories(dir / "content");
  WriteText(dir / "content/red.json", R"({"shader": "Lit", "color": [1, 0, 0, 1]})");
  WriteText(dir / "content/scene.json", R"({"name": "Main", "children": [
    {"name": "Camera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "backgroundColor": [0.1, 0.3, 0.8, 1]}]},
    {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
    {"name": "Box", "scale": [3, 3, 3],
     "components": [{"type": "MeshRenderer", "mesh": "asset:box", "materials": ["asset:red"]}]},
    {"name": "Canvas",
     "components": [{"type": "Canvas"},
                    {"type": "CanvasScaler", "referenceResolution": [1080, 1920]}],
     "children": [
       {"name": "Play",
        "components": [{"type": "RectNode", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                        "anchoredPosition": [0, 300], "sizeDelta": [400, 160]},
                       {"type": "Image", "color": [0.2, 1, 0.4, 1]},
                       {"type": "Button"}]}]}
  ]})");
}

TEST_F(Windowed, ARealClickReachesTheButtonAndTheScreenShowsTheScene) {
  WriteContent(dir_);
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartGame({"--content", dir_ / "content"}));
  ASSERT_NO_FATAL_FAILURE(FindWindow());

  // The first frames may still be on their way; the last screen read is what a failure shows.
  struct Spot {
    const char* what;
    int x, y;
    std::array<int, 3> color;
    int tolerance;
  };
  const Spot spots[] = {{"background", 20, 940, {26, 77, 204}, 2},
                        {"background", 520, 300, {26, 77, 204}, 2},
                        {"button", 270, 150, {51, 255, 102}, 2},
                        {"button's corner", 172, 112, {51, 255, 102}, 2}};
  std::string problem;
  auto screenShows = [&] {
    XwdScreen shot(ReadText(dir_ / "Xvfb_screen0"));
    problem = shot.Check();
    if (problem.empty() && (shot.Width() != 640 || shot.Height() != 1024)) {
      problem = "the screen is not 640x1024";
    }
    if (!problem.empty()) return false;
    for (const Spot& s : spots) {
      auto [x, y] = Screen(s.x, s.y);
      if (auto near = Near(shot.At(x, y), s.color, s.tolerance); !near) {
        problem += std::string(s.what) + ": " + near.message() + "\n";
      }
    }
    // The lit box, in the middle: red, shaded, nothing green or blue in it.
    auto [bx, by] = Screen(270, 480);
    auto box = shot.At(bx, by);
    if (box[0] < 90 || box[1] > 10 || box[2] > 10) {
      problem += std::string("box: ") + Near(box, {255, 0, 0}, 0).message() + "\n";
    }
    return problem.empty();
  };
  ASSERT_TRUE(WaitUntil(30s, screenShows)) << problem << GameSays();

  // SDL drops a click that comes within a few milliseconds of the window gaining focus (the
  // click that focused it), and the pointer entering the window focuses it when there is no
  // window manager. So the pointer goes in first, and clicks until one gets through.
  ASSERT_TRUE(PointAt(270, 150));
  const nlohmann::json click = {{"event", "click"}, {"button", "/Main/Canvas/Play"}};
  WaitUntil(20s, [&] {
    if (game_->Exited()) return true;
    Xdotool({"click", "1"});
    return WaitUntil(1s, [&] { return Saw(click); });
  });
  EXPECT_TRUE(Saw(click)) << "no click in the trace" << GameSays();

  EXPECT_FALSE(game_->Exited()) << "the game quit early" << GameSays();
  EXPECT_EQ(game_->Stop(30s), 0) << "the game did not quit cleanly on SIGTERM" << GameSays();
}

// Without --seed each launch draws its own seed, says it on stdout and writes it first in
// the trace, so that the launch can be repeated.
TEST_F(Windowed, EachLaunchDrawsItsOwnSeedAndSaysIt) {
  WriteContent(dir_);
  ASSERT_NO_FATAL_FAILURE(StartServer());
  std::vector<uint64_t> seeds;
  for (int launch = 0; launch < 2; ++launch) {
    std::filesystem::remove(TracePath());  // the first launch's, which the second replaces
    ASSERT_NO_FATAL_FAILURE(StartGame({"--content", dir_ / "content"}));
    ASSERT_TRUE(WaitUntil(30s, [&] { return game_->Exited() || !Trace().empty(); })) << GameSays();
    nlohmann::json first = Trace().at(0);
    ASSERT_EQ(first["event"], "run") << GameSays();
    seeds.push_back(first["seed"].get<uint64_t>());
    EXPECT_EQ(game_->Stop(30s), 0) << GameSays();
    std::string said = "inkcover: seed " + std::to_string(seeds.back()) + " ";
    EXPECT_NE(ReadText(dir_ / "game.out").find(said), std::string::npos) << said;
  }
  EXPECT_NE(seeds[0], seeds[1]);
}

// The shipped game, as a person plays it: hold the button on the level and the first wall
// is painted and the level won; NEXT on the win panel loads the second level and saves it.
TEST_F(Windowed, TheFirstShippedLevelIsWonByHoldingTheMouseAndNextLoadsTheSecond) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  // A seed of its own, so that every run plays the same colours.
  ASSERT_NO_FATAL_FAILURE(StartGame({"--seed", "1"}));
  ASSERT_NO_FATAL_FAILURE(FindWindow());

  // The aim pad, clear of every control; the crosshair at rest is on level 1's wall, so a
  // held press paints it. As with the click above, the pointer goes in first, and a press
  // that SDL dropped (no level started) is let go and made again.
  ASSERT_TRUE(PointAt(270, 600));
  const nlohmann::json started = {{"event", "level_started"}, {"level", 0}};
  WaitUntil(20s, [&] {
    if (game_->Exited()) return true;
    Xdotool({"mousedown", "1"});
    if (WaitUntil(1s, [&] { return Saw(started); })) return true;
    Xdotool({"mouseup", "1"});
    return false;
  });
  ASSERT_TRUE(Saw(started)) << "the press did not start the level" << GameSays();
  for (int i = 0; i < 3; ++i) Xdotool({"mousemove_relative", "--", "4", "-3"});

  const nlohmann::json won = {{"event", "outcome"}, {"outcome", "Win"}, {"level", 0}};
  WaitUntil(30s, [&] { return game_->Exited() || Saw({{"event", "outcome"}}); });
  Xdotool({"mouseup", "1"});
  auto win = Find(won);
  ASSERT_TRUE(win) << "level 1 was not won" << GameSays();
  auto painted = Find({{"event", "wall_painted"}});
  EXPECT_TRUE(painted && *painted < *win) << "no wall painted before the win" << GameSays();
  EXPECT_LT(*Find(started), *win);

  // NEXT: 240 canvas units below the middle of the 1080x1920 canvas, shown at half size. The
  // panel grows in from nothing, so a click right after it opens can miss the button; it is
  // clicked again until the next level loads.
  auto panelOpen = [&] { return Saw({{"event", "panel"}, {"panel", "win"}}); };
  ASSERT_TRUE(WaitUntil(10s, panelOpen)) << "no win panel" << GameSays();
  ASSERT_TRUE(PointAt(270, 360));
  const nlohmann::json loaded = {{"event", "level_loaded"}, {"level", 1}};
  WaitUntil(20s, [&] {
    if (game_->Exited()) return true;
    Xdotool({"click", "1"});
    return WaitUntil(1s, [&] { return Saw(loaded); });
  });
  EXPECT_TRUE(Saw({{"event", "click"}, {"button", "/Main/UI/WinPanel/Next"}})) << GameSays();
  ASSERT_TRUE(Saw(loaded)) << "NEXT did not load level 2" << GameSays();
  std::string prefs;
  auto savedLevel2 = [&] {
    prefs = ReadText(dir_ / "data/prefs.json");
    auto saved = nlohmann::json::parse(prefs, nullptr, false);
    return saved.is_object() && saved.value("lvl", -1) == 1;
  };
  EXPECT_TRUE(WaitUntil(5s, savedLevel2)) << "prefs.json: " << prefs;

  EXPECT_FALSE(game_->Exited()) << "the game quit early" << GameSays();
  EXPECT_EQ(game_->Stop(30s), 0) << "the game did not quit cleanly on SIGTERM" << GameSays();
}

// A windowed session is always kept in the data folder as a replay: its frames took what the
// clock said and its pointer came from X, and played back headless it is the same game.
TEST_F(Windowed, TheSessionIsKeptAsAReplayThatPlaysBackHeadless) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartGame({"--seed", "1", "--hash-every", "1"}));
  ASSERT_NO_FATAL_FAILURE(FindWindow());
  ASSERT_TRUE(PointAt(270, 600));
  const nlohmann::json started = {{"event", "level_started"}, {"level", 0}};
  WaitUntil(20s, [&] {
    if (game_->Exited()) return true;
    Xdotool({"mousedown", "1"});
    if (WaitUntil(1s, [&] { return Saw(started); })) return true;
    Xdotool({"mouseup", "1"});
    return false;
  });
  ASSERT_TRUE(Saw(started)) << "the press did not start the level" << GameSays();
  for (int i = 0; i < 5; ++i) Xdotool({"mousemove_relative", "--", "6", "-4"});
  Xdotool({"mouseup", "1"});
  EXPECT_EQ(game_->Stop(30s), 0) << GameSays();

  // Played back headless, and in a window of its own on the same server.
  const std::string replay = "--replay '" + (dir_ / "data/last_session.replay") + "'";
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string window = "env " + display_ + " SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 " +
                             "ASAN_OPTIONS=" + (sanitizer ? sanitizer : "") + ":detect_leaks=0";
  for (const auto& [args, prefix] :
       {std::pair{"--headless " + replay, std::string()}, std::pair{replay, window}}) {
    test::GameRun played = test::RunGame(dir_, args, prefix);
    EXPECT_EQ(played.exitCode, 0) << args << "\n" << played.err;
    EXPECT_NE(played.out.find(" state hashes and 1 snapshot equal"), std::string::npos)
        << args << "\n"
        << played.out;
  }
}

}  // namespace
}  // namespace ink
