// The tools' command lines end to end: the real binaries, their exit codes (0 done, 1 failed,
// 2 a bad command line) and what they say.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace ink {
namespace {

// A shell word: the text in single quotes.
std::string Quoted(const std::string& text) {
  // The text must hold no single quote, which would end the word early; spaces and other shell
  // characters pass through untouched.
  return std::string("'").append(text).append("'");
}

// Runs each row's binary through the shell and checks three things: the exit code, a phrase in the
// output and, for code 2, the shape of the whole message.
TEST(ToolCommandLines, ExitCodesAndReasons) {
  test::TempDir dir;
  const std::string content = Quoted(INK_SOURCE_CONTENT_DIR);
  const std::string out = Quoted(dir / "navmesh");
  struct Case {
    const char* tool;
    // Shell text pasted into the command as it stands, so paths in it must already have gone
    // through Quoted.
    std::string args;
    int exitCode;
    std::string says;  // on stdout or stderr
  };
  // Rows expecting 2 fail on the command line itself; rows expecting 1 have a well-formed one and
  // fail on the work. With /bin/false as the game, the game's status 1 appears in the text and the
  // tool itself also exits with 1.
  const Case cases[] = {
      {INK_INKCONTENT, "", 2, "name a command: validate, collect, generate or playtest"},
      {INK_INKCONTENT, "frob", 2, "unknown command frob"},
      {INK_INKCONTENT, "validate", 2, "--content is required"},
      {INK_INKCONTENT, "validate --content", 2, "--content needs a folder"},
      {INK_INKCONTENT, "validate --content " + content + " --fly", 2, "unknown option --fly"},
      {INK_INKCONTENT, "validate --content " + content + " --clear-armies", 2,
       "--clear-armies goes with collect"},
      {INK_INKCONTENT, "collect --content " + content, 2, "collect takes exactly one level"},
      {INK_INKCONTENT, "collect --content " + content + " level01 level02", 2,
       "collect takes exactly one level"},
      {INK_INKCONTENT, "validate --content " + content + " ../scene", 2, "not a level name"},
      {INK_INKCONTENT, "generate --content " + content, 2, "--plan is required"},
      {INK_INKCONTENT, "generate --content " + content + " --plan", 2, "--plan needs a file"},
      {INK_INKCONTENT, "validate --content " + content + " nosuch", 1, "levels/nosuch.json"},
      // --content goes before the command or after it.
      {INK_INKCONTENT, "--content " + content + " validate level01", 0, "no problems"},
      {INK_INKCONTENT, "collect --help", 0, "usage: inkcontent validate --content DIR"},
      {INK_INKCONTENT, "playtest --content " + content + " --skills novice,pro", 2, "--skills"},
      {INK_INKCONTENT, "playtest --content " + content + " --seeds 0", 2, "--seeds"},
      {INK_INKCONTENT, "playtest --content " + content + " nosuch", 1,
       "no level nosuch in the main scene's lists"},
      {INK_INKCONTENT,
       "playtest --content " + content + " --game " + Quoted(dir / "none") + " level01", 1,
       "cannot start"},
      {INK_INKCONTENT, "playtest --content " + content + " --game /bin/false --seeds 1 level01", 1,
       ": the game exited with status 1"},
      {INK_NAVMESH_BAKE, "", 2, "--content and --out are required"},
      {INK_NAVMESH_BAKE, "--content " + content + " --out", 2, "--out needs a folder"},
      {INK_NAVMESH_BAKE, "--content " + content + " --out " + out, 2, "name at least one level"},
      {INK_NAVMESH_BAKE, "--content " + content + " --out " + out + " --fly level01", 2,
       "unknown option --fly"},
      {INK_NAVMESH_BAKE, "--content " + content + " --out " + out + " nosuch", 1,
       "levels/nosuch.json"},
      {INK_NAVMESH_BAKE, "--help", 0, "usage: navmesh_bake --content DIR --out DIR LEVEL..."},
  };
  for (const Case& c : cases) {
    // The usage errors start with the bare file name, not the path the binary was run by.
    std::string tool = std::filesystem::path(c.tool).filename();
    std::string said = dir / "said.txt";
    // The order of the redirections matters: stdout goes to the file first, then stderr joins it.
    // The file is truncated on every run, so no row sees an earlier row's text.
    int status =
        std::system((Quoted(c.tool) + " " + c.args + " >" + Quoted(said) + " 2>&1").c_str());
    std::string text = test::ReadText(said);
    // WEXITSTATUS has meaning only after a normal exit. A binary the shell cannot find still
    // counts as one, with status 127, and fails the next check instead.
    ASSERT_TRUE(WIFEXITED(status)) << tool << " " << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << tool << " " << c.args << "\n" << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << tool << " " << c.args << "\n" << text;
    // A usage error is one line of reason and a pointer to the help, not the whole help.
    if (c.exitCode == 2) {
      // The closing text starts with the newline that ends the reason, so two newlines in all
      // leave room for just one line of reason before the line that points to --help.
      EXPECT_TRUE(
          text.starts_with(tool + ": ") && std::count(text.begin(), text.end(), '\n') == 2 &&
          text.ends_with(std::string("\ntry ").append(Quoted(tool + " --help")).append("\n")))
          << text;
    }
  }
}

}  // namespace
}  // namespace ink
