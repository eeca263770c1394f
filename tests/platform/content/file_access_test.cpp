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
  std::string out, error;

  ASSERT_TRUE(ReadContentFile(dir / "f.bin", out, error)) << error;
  EXPECT_EQ(out, text);

  EXPECT_FALSE(ReadContentFile(dir / "f.bin", out, error, 99'999));
  EXPECT_NE(error.find("100000 bytes, more than the limit of 99999"), std::string::npos) << error;

  EXPECT_FALSE(ReadContentFile(dir / "missing.json", out, error));
  EXPECT_NE(error.find("missing.json: cannot open"), std::string::npos) << error;

  EXPECT_FALSE(ReadContentFile(dir.Path(), out, error)) << "a folder is not a file";

  WriteText(dir / "empty.json", "");
  EXPECT_TRUE(ReadContentFile(dir / "empty.json", out, error));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace ink::test
