// Content names that may become paths, and whole-file reads through SDL's streams.
#include <gtest/gtest.h>

#include <string>

#include "platform/content/file_access.h"
#include "tests/support/temp_dir.h"

namespace ink::test {
namespace {

TEST(ContentNames, OnlyRelativeNamesInsideTheRootAreSafe) {
  const std::string_view safe[] = {
      "scene", "prefabs/paint_ball", "levels/level03", "a.b-c_D9/e", "..a", "a.."};
  for (std::string_view name : safe) EXPECT_TRUE(IsSafeContentName(name)) << name;

  const std::string_view unsafe[] = {
      "",  "/etc/passwd", "../x", "a/../b", "a/..",  "./a",  "a/./b", "a//b", "a/", "~/x",
      "~", "a\\b",        "a b",  "a:b",    "$HOME", "a;rm", "C:/x",  "a\nb", "é"};
  for (std::string_view name : unsafe) EXPECT_FALSE(IsSafeContentName(name)) << name;
  EXPECT_FALSE(IsSafeContentName(std::string_view("a\0b", 3)));
  EXPECT_TRUE(IsSafeContentName(std::string(kMaxContentNameLength, 'a')));
  EXPECT_FALSE(IsSafeContentName(std::string(kMaxContentNameLength + 1, 'a')));
}

TEST(ContentNames, PathsJoinTheRootAndRefuseUnsafeNames) {
  EXPECT_EQ(ContentPath("content", "prefabs/ball", ".json").Value(), "content/prefabs/ball.json");
  EXPECT_EQ(ContentPath("/data/", "scene", ".json").Value(), "/data/scene.json");
  Result<std::string> bad = ContentPath("content", std::string_view("x\0/../y", 7), ".json");
  ASSERT_FALSE(bad.Ok());
  EXPECT_NE(bad.Error().find(R"("x\x00/../y" is not a safe content name)"), std::string::npos)
      << bad.Error();
}

TEST(ContentFiles, ReadsWholeFilesUpToALimit) {
  TempDir dir;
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
  Result<std::string> empty = ReadContentFile(dir / "empty.json");
  ASSERT_TRUE(empty.Ok()) << empty.Error();
  EXPECT_EQ(empty.Value(), "");
}

}  // namespace
}  // namespace ink::test
