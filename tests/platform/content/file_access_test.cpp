// Content names that may become paths, and whole-file reads: from disk, regular files only.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/content/file_access.h"
#include "tests/support/blocking.h"
#include "tests/support/temp_dir.h"

namespace ink::test {
namespace {

TEST(ContentNames, OnlyRelativeNamesInsideTheRootAreSafe) {
  // Dots are fine inside a segment, so "..a" and "a.." pass; only a segment that is exactly "." or
  // ".." is refused, as the list below shows.
  const std::string_view safe[] = {
      "scene", "prefabs/paint_ball", "levels/level03", "a.b-c_D9/e", "..a", "a.."};
  for (std::string_view name : safe) EXPECT_TRUE(IsSafeContentName(name)) << name;

  // Besides absolute paths and dot segments, this covers empty segments ("a//b", "a/"), and
  // characters outside the accepted set, such as a space, colon, backslash, newline or non-ASCII
  // letter.
  const std::string_view unsafe[] = {
      "",  "/etc/passwd", "../x", "a/../b", "a/..",  "./a",  "a/./b", "a//b", "a/", "~/x",
      "~", "a\\b",        "a b",  "a:b",    "$HOME", "a;rm", "C:/x",  "a\nb", "é"};
  for (std::string_view name : unsafe) EXPECT_FALSE(IsSafeContentName(name)) << name;
  // The length is given because a plain literal would end at the NUL and test just "a".
  EXPECT_FALSE(IsSafeContentName(std::string_view("a\0b", 3)));
  // The limit is inclusive: a name of exactly the maximum length passes, one character more fails.
  EXPECT_TRUE(IsSafeContentName(std::string(kMaxContentNameLength, 'a')));
  EXPECT_FALSE(IsSafeContentName(std::string(kMaxContentNameLength + 1, 'a')));
}

TEST(ContentNames, PathsJoinTheRootAndRefuseUnsafeNames) {
  EXPECT_EQ(ContentPath("content", "prefabs/ball", ".json").Value(), "content/prefabs/ball.json");
  // A root that already ends in a slash does not get a second one.
  EXPECT_EQ(ContentPath("/data/", "scene", ".json").Value(), "/data/scene.json");
  // Seven bytes with a NUL after the x. The message must spell it as \x00, so that the name stays
  // readable and is not cut short.
  Result<std::string> bad = ContentPath("content", std::string_view("x\0/../y", 7), ".json");
  ASSERT_FALSE(bad.Ok());
  EXPECT_NE(bad.Error().find(R"("x\x00/../y" is not a safe content name)"), std::string::npos)
      << bad.Error();
}

TEST(ContentFiles, ReadsWholeFilesUpToALimit) {
  TempDir dir;
  // The size is chosen to sit one byte above the limit of 99,999 passed further down, while the
  // default limit lets it through.
  std::string text(100'000, 'x');
  text[0] = '\0';  // binary-safe
  WriteText(dir / "f.bin", text);

  Result<std::string> whole = ReadContentFile(dir / "f.bin");
  ASSERT_TRUE(whole.Ok()) << whole.Error();
  EXPECT_EQ(whole.Value(), text);

  Result<std::string> tooLarge = ReadContentFile(dir / "f.bin", 99'999);
  EXPECT_FALSE(tooLarge.Ok());
  EXPECT_NE(tooLarge.Error().find("100000 bytes, more than the limit of 99999"), std::string::npos)
      << tooLarge.Error();

  Result<std::string> missing = ReadContentFile(dir / "missing.json");
  EXPECT_FALSE(missing.Ok());
  EXPECT_NE(missing.Error().find("missing.json: cannot open"), std::string::npos)
      << missing.Error();

  EXPECT_FALSE(ReadContentFile(dir.Path()).Ok()) << "a folder is not a file";

  WriteText(dir / "empty.json", "");
  // An empty file is a successful read of nothing, distinct from a missing one.
  Result<std::string> empty = ReadContentFile(dir / "empty.json");
  ASSERT_TRUE(empty.Ok()) << empty.Error();
  EXPECT_EQ(empty.Value(), "");
}

TEST(ContentFiles, OnlyRegularFilesAreReadAndNamedPipesNeverBlock) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  // A placeholder failure, so that a read that did not run cannot be mistaken for the expected
  // message.
  Result<std::string> pipe = Failure{"not read"};
  // Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
  // here. The read therefore runs under a helper that reports a hang as a failure.
  ASSERT_TRUE(ReturnsWithoutBlocking(dir / "pipe.json",
                                     [&] { pipe = ReadContentFile(dir / "pipe.json"); }));
  EXPECT_EQ(pipe.Error(), dir / "pipe.json: a named pipe, not a regular file");

  ASSERT_EQ(mkdir((dir / "folder.json").c_str(), 0700), 0);
  EXPECT_EQ(ReadContentFile(dir / "folder.json").Error(),
            dir / "folder.json: a folder, not a regular file");
}

// Names are checked before they become paths; links are followed, and where they lead must
// still be inside the content folder.
TEST(ContentNames, LinksLeadingOutsideTheRootAreRefused) {
  namespace fs = std::filesystem;
  // Two separate temporary folders, so the link targets in `outside` are not below the content
  // root by accident.
  TempDir outside;
  TempDir dir;
  const std::string root = dir / "content";
  fs::create_directories(root + "/levels");
  WriteText(outside / "secret.json", "{}");
  WriteText(root + "/levels/real.json", "{}");
  fs::create_symlink(outside / "secret.json", root + "/levels/file_out.json");
  fs::create_directory_symlink(outside.Path(), root + "/folder_out");
  fs::create_symlink(root + "/levels/real.json", root + "/levels/inside.json");
  // gone.json is not created. A dangling link is refused, whereas the plain missing name in the
  // table still gets its path.
  fs::create_symlink(root + "/levels/gone.json", root + "/levels/dangling.json");
  // In folder_out/secret the link is a folder in the middle of the path and the last part is an
  // ordinary file, so checking only the last part would miss it.
  const struct {
    const char* name;
    const char* error;  // empty: the path is given
  } cases[] = {
      {"levels/real", ""},
      {"levels/inside", ""},
      {"levels/missing", ""},  // reading it will say it is missing
      {"levels/file_out", "a link that leads outside"},
      {"folder_out/secret", "a link that leads outside"},
      {"levels/dangling", "a link that leads nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> path = ContentPath(root, c.name, ".json");
    if (*c.error == '\0') {
      // The path comes back under the name that was asked for, even for levels/inside, and not as
      // the link's target.
      EXPECT_EQ(path.Value(), root + "/" + c.name + ".json");
    } else {
      ASSERT_FALSE(path.Ok());
      // Only the start is compared, as the message may go on after these words.
      EXPECT_TRUE(path.Error().starts_with(root + "/" + c.name + ".json: " + c.error))
          << path.Error();
    }
  }
}

}  // namespace
}  // namespace ink::test
