// Preferences on a real file system: values surviving a restart, damaged files recovered,
// writers killed mid-save, and data dirs that cannot be written.
#include "platform/services/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/services/log.h"
#include "tests/support/blocking.h"
#include "tests/support/temp_dir.h"

namespace ink {
namespace {

using test::FileNames;
using test::ReadText;
using test::TempDir;
using test::WriteText;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

std::vector<std::string> TempFiles(const std::string& dir) {
  std::vector<std::string> temps;
  for (const std::string& name : FileNames(dir))
    if (name.starts_with("prefs.json.tmp.")) temps.push_back(name);
  return temps;
}

nlohmann::json ParseFile(const std::string& path) {
  return nlohmann::json::parse(ReadText(path), nullptr, false);
}

int Warnings(const LogCapture& capture) {
  return capture.Count(LogLevel::Warning, "");
}

TEST(PrefsTest, ValuesSurviveARestartWithAnyKey) {
  TempDir tmp;
  std::string dir = tmp / "not/yet/there";
  const std::vector<std::pair<std::string, int32_t>> values = {
      {"lvl", 3},
      {"", 1},
      {"with space", -1},
      {"quote\"", kMin},
      {"back\\slash", kMax},
      {"new\nline", 0},
      {"\x01\x1f", 5},
      {"ünïcødé ✓", 6},
      {"{}[]:,", 7},
  };
  Log log(false);
  {
    Prefs prefs(dir, log);
    EXPECT_EQ(prefs.FilePath(), dir + "/prefs.json");
    EXPECT_TRUE(prefs.SetInt("lvl", 99));  // overwritten below
    for (const auto& [key, value] : values) EXPECT_TRUE(prefs.SetInt(key, value)) << key;
  }
  nlohmann::json doc = ParseFile(dir + "/prefs.json");
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc.size(), values.size());

  LogCapture capture(log);
  Prefs reread(dir, log);
  for (const auto& [key, value] : values) {
    EXPECT_TRUE(reread.HasKey(key)) << key;
    EXPECT_EQ(reread.GetInt(key, 12345), value) << key;
  }
  EXPECT_FALSE(reread.HasKey("missing"));
  EXPECT_EQ(reread.GetInt("missing", 42), 42);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(TempFiles(dir).empty());

  struct stat st {};
  ASSERT_EQ(stat((dir + "/prefs.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "preferences are private to the game";
}

TEST(PrefsTest, MissingFileIsAQuietFirstStart) {
  TempDir tmp;
  Log log(false);
  LogCapture capture(log);
  Prefs prefs(tmp.Path(), log);
  EXPECT_FALSE(prefs.HasKey("lvl"));
  EXPECT_EQ(prefs.GetInt("lvl"), 0);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(FileNames(tmp.Path()).empty()) << "loading alone writes nothing";
}

TEST(PrefsTest, DamagedFilesReadAsNoKeysWithOneWarningAndAreReplaced) {
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"empty", ""},
      {"truncated", "{\"lvl\": 3, \"mus"},
      {"truncated after a key", "{\"lvl\""},
      {"garbage", "lvl=3"},
      {"zeros after a power cut", std::string(64, '\0')},
      {"trailing garbage", "{\"lvl\": 3} {"},
      {"array", "[1, 2, 3]"},
      {"number", "3"},
      {"string", "\"lvl\""},
      {"null", "null"},
      {"invalid utf-8", "{\"lv\xff\": 3}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    std::string path = tmp / "prefs.json";
    WriteText(path, c.contents);
    Log log(false);
    LogCapture capture(log);
    Prefs prefs(tmp.Path(), log);
    EXPECT_FALSE(prefs.HasKey("lvl"));
    EXPECT_EQ(Warnings(capture), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, path), 1);
    EXPECT_EQ(capture.Lines().at(0).tag, "prefs");

    EXPECT_TRUE(prefs.SetInt("lvl", 4));
    EXPECT_EQ(ParseFile(path), nlohmann::json({{"lvl", 4}}));
    capture.Clear();
    EXPECT_EQ(Prefs(tmp.Path(), log).GetInt("lvl"), 4);
    EXPECT_EQ(Warnings(capture), 0);
  }
}

// A named pipe must not hang the start in open(), and a folder is not a huge file.
TEST(PrefsTest, AnythingButARegularFileIsReportedForWhatItIs) {
  const struct {
    const char* name;
    int (*make)(const char* path);
    const char* reason;
  } cases[] = {
      {"named pipe", [](const char* p) { return mkfifo(p, 0600); },
       "a named pipe, not a regular file"},
      {"folder", [](const char* p) { return mkdir(p, 0700); }, "a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    std::string path = tmp / "prefs.json";
    ASSERT_EQ(c.make(path.c_str()), 0) << std::strerror(errno);
    Log log(false);
    LogCapture capture(log);
    ASSERT_TRUE(test::ReturnsWithoutBlocking(path, [&] { Prefs prefs(tmp.Path(), log); }));
    EXPECT_EQ(capture.Count(LogLevel::Warning, path + ": " + c.reason), 1);
  }
}

TEST(PrefsTest, EntriesThatAreNotInt32AreIgnoredWithOneWarning) {
  TempDir tmp;
  std::string path = tmp / "prefs.json";
  WriteText(path, R"({"ok": 7, "min": -2147483648, "max": 2147483647,
      "over": 2147483648, "under": -2147483649, "huge": 18446744073709551615,
      "fraction": 1.5, "float": 2.0, "exponent": 1e2, "text": "3", "flag": true,
      "object": {"a": 1}, "list": [1], "nothing": null})");
  Log log(false);
  LogCapture capture(log);
  Prefs prefs(tmp.Path(), log);
  EXPECT_EQ(prefs.GetInt("ok"), 7);
  EXPECT_EQ(prefs.GetInt("min"), kMin);
  EXPECT_EQ(prefs.GetInt("max"), kMax);
  for (const char* key : {"over", "under", "huge", "fraction", "float", "exponent", "text", "flag",
                          "object", "list", "nothing"})
    EXPECT_FALSE(prefs.HasKey(key)) << key;
  EXPECT_EQ(Warnings(capture), 1);
  EXPECT_EQ(capture.Count(LogLevel::Warning, path), 1);

  ASSERT_TRUE(prefs.SetInt("new", 1));
  EXPECT_EQ(ParseFile(path), nlohmann::json({{"ok", 7}, {"min", kMin}, {"max", kMax}, {"new", 1}}));
}

TEST(PrefsTest, EmptyDataDirKeepsValuesInMemoryOnly) {
  TempDir tmp;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(tmp.Path().c_str()), 0);  // anything written "nowhere" would land here
  Log log(false);
  LogCapture capture(log);
  {
    Prefs prefs("", log);
    EXPECT_TRUE(prefs.FilePath().empty());
    EXPECT_TRUE(prefs.SetInt("lvl", 2));
    EXPECT_EQ(prefs.GetInt("lvl"), 2);
    EXPECT_FALSE(Prefs("", log).HasKey("lvl"));
  }
  EXPECT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(FileNames(tmp.Path()).empty());
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(PrefsTest, ListenersHearEverySetAfterTheValueIsStored) {
  TempDir tmp;
  Log log(false);
  std::string blocked = tmp / "blocked";
  WriteText(blocked, "");
  for (const std::string& dir : {std::string(), tmp.Path(), blocked}) {
    SCOPED_TRACE("data dir '" + dir + "'");
    Prefs prefs(dir, log);
    std::vector<std::pair<std::string, int32_t>> heard;
    prefs.AddListener([&](const std::string& key, int32_t value) {
      EXPECT_EQ(prefs.GetInt(key), value);
      heard.emplace_back(key, value);
    });
    prefs.SetInt("lvl", 1);
    prefs.SetInt("lvl", 1);
    prefs.SetInt("sound", -3);
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int32_t>>{
                         {"lvl", 1}, {"lvl", 1}, {"sound", -3}}));
  }
}

TEST(PrefsTest, UnwritableDataDirFailsTheWriteButKeepsTheValue) {
  TempDir tmp;
  WriteText(tmp / "file", "");
  ASSERT_EQ(mkdir((tmp / "dir").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((tmp / "dir/prefs.json").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::string dir;
    int err;
  } cases[] = {
      {"a file where the data dir should be", tmp / "file", ENOTDIR},
      {"a file where a parent should be", tmp / "file/data", ENOTDIR},
      {"a folder where prefs.json should be", tmp / "dir", EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log(false);
    LogCapture capture(log);
    Prefs prefs(c.dir, log);
    capture.Clear();  // reading a folder as the file warns; the write is what's under test
    EXPECT_FALSE(prefs.SetInt("lvl", 5));
    EXPECT_EQ(prefs.GetInt("lvl"), 5);
    ASSERT_EQ(capture.Lines().size(), 1u);
    const LogLine& line = capture.Lines()[0];
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_EQ(line.tag, "prefs");
    EXPECT_NE(line.text.find(prefs.FilePath()), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(std::strerror(c.err)), std::string::npos) << line.text;
  }
  EXPECT_TRUE(TempFiles(tmp / "dir").empty()) << "a failed write removes its temporary file";
  struct stat st {};
  ASSERT_EQ(stat((tmp / "dir/prefs.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(PrefsTest, ReadOnlyDataDirFailsTheWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir tmp;
  Log log(false);
  ASSERT_TRUE(Prefs(tmp.Path(), log).SetInt("lvl", 1));
  ASSERT_EQ(chmod(tmp.Path().c_str(), 0500), 0);
  LogCapture capture(log);
  Prefs prefs(tmp.Path(), log);
  EXPECT_FALSE(prefs.SetInt("lvl", 2));
  EXPECT_EQ(prefs.GetInt("lvl"), 2);
  EXPECT_EQ(capture.Count(LogLevel::Error, std::strerror(EACCES)), 1);
  EXPECT_EQ(Prefs(tmp.Path(), log).GetInt("lvl"), 1) << "the old file is untouched";
}

TEST(WriteFileAtomicTest, ReplacesTheFileAndReportsFailures) {
  TempDir tmp;
  std::string path = tmp / "data.txt";
  EXPECT_TRUE(WriteFileAtomic(path, "first"));
  EXPECT_TRUE(WriteFileAtomic(path, std::string(300000, 'x')));  // more than one write() may take
  EXPECT_EQ(ReadText(path), std::string(300000, 'x'));
  EXPECT_TRUE(WriteFileAtomic(path, ""));
  EXPECT_EQ(ReadText(path), "");
  EXPECT_EQ(FileNames(tmp.Path()), std::vector<std::string>{"data.txt"});

  Result<void> written = WriteFileAtomic(tmp / "missing/data.txt", "x");
  ASSERT_FALSE(written);
  const std::string& error = written.Error();
  EXPECT_NE(error.find(tmp / "missing/data.txt"), std::string::npos) << error;
  EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
}

pid_t DeadPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A writer killed mid-save leaves its temporary file behind; the next start removes those
// whose writer is gone and keeps any a live writer may still be filling.
TEST(PrefsTest, LoadRemovesOnlyTempFilesOfDeadWriters) {
  TempDir tmp;
  std::string dead = std::to_string(DeadPid());
  std::string alive = std::to_string(getpid());
  const std::vector<std::string> kept = {
      "prefs.json.tmp." + alive + ".0000abcd",
      "prefs.json.tmp.notes",
      "prefs.json.tmp." + dead + ".xyz",
      "other.json.tmp." + dead + ".0000abcd",
  };
  const std::string removed = "prefs.json.tmp." + dead + ".0000abcd";
  for (const std::string& name : kept) WriteText(tmp / name, "{");
  WriteText(tmp / removed, "{\"lv");
  WriteText(tmp / "prefs.json", R"({"lvl": 2})");

  Log log(false);
  LogCapture capture(log);
  Prefs prefs(tmp.Path(), log);
  EXPECT_EQ(prefs.GetInt("lvl"), 2);
  EXPECT_EQ(Warnings(capture), 0);
  std::vector<std::string> left = FileNames(tmp.Path());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = kept;
  expected.push_back("prefs.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

// A child writes increasing values as fast as it can and is SIGKILLed at a random moment;
// every time, the next start must read a whole file with a value no older than before.
TEST(PrefsTest, KilledWriterNeverLeavesABrokenFile) {
  TempDir tmp;
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  int32_t last = 0;
  for (int round = 0; round < 200; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);  // never outlive a parent that failed before killing us
      Log log(false);
      Prefs prefs(tmp.Path(), log);
      for (int32_t v = prefs.GetInt("n") + 1; v < kMax; ++v)
        if (!prefs.SetInt("n", v)) _exit(1);
      _exit(2);
    }
    usleep(useconds_t(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

    Log log(false);
    LogCapture capture(log);
    Prefs prefs(tmp.Path(), log);
    ASSERT_EQ(Warnings(capture), 0) << "round " << round << ": " << capture.Lines()[0].text;
    int32_t now = prefs.GetInt("n");
    ASSERT_GE(now, last) << "round " << round;
    last = now;
    ASSERT_TRUE(TempFiles(tmp.Path()).empty()) << "round " << round;
  }
  EXPECT_GT(last, 0) << "no write ever completed, so nothing was tested";
}

}  // namespace
}  // namespace ink
