// The layer check on a small tree of its own: what it accepts, and each way an include can
// run against the order, named by file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/include_layers.h"

namespace ink::test {
namespace {

// Folder lines rank upwards, and folders sharing a line may not include each other. Listing lib
// after its own subfolders puts the files directly in lib a layer above them. The forbid line
// gives beginnings of header names, so bt matches btBulletDynamicsCommon.h.
constexpr const char* kLayers = R"(# lowest first
lib/base
lib/a lib/b   # peers
lib
app
forbid app: SDL bt
)";

// The constructor lays out a tree that keeps to kLayers, so a problem seen in a test comes from
// the file that test adds.
class IncludeLayersTest : public ::testing::Test {
 protected:
  IncludeLayersTest() {
    for (const char* dir : {"lib/base", "lib/a", "lib/b", "app/sub"}) {
      // WriteText opens a file but makes no folders, so these must exist before the first Write.
      std::filesystem::create_directories(tree / dir);
    }
    Write("lib/base/base.h", "#pragma once\n#include <vector>\n");
    Write("lib/a/a.h", "#pragma once\n#include \"lib/base/base.h\"\n");
    // The bare "a.h" names no listed folder and must be accepted too.
    Write("lib/a/a.cpp", "#include \"lib/a/a.h\"\n#include \"a.h\"\n");
    Write("lib/b/b.h", "#pragma once\n#include \"lib/base/base.h\"\n");
    // Lies in lib itself, which ranks above both peers, so it may include the two together.
    Write("lib/all.cpp", "#include \"lib/a/a.h\"\n#include \"lib/b/b.h\"\n");
    // Below app/ but not listed itself: it belongs to app.
    Write("app/sub/main.cpp", "#include \"lib/a/a.h\"\n#include <glm/glm.hpp>\n");
  }

  void Write(const std::string& file, const std::string& text) { WriteText(tree / file, text); }

  std::vector<std::string> Check() {
    // A parse failure is recorded by the EXPECT below, so the empty list then returned cannot pass
    // for a clean tree.
    Result<tools::LayerOrder> order = tools::ParseLayers(kLayers, "layers.txt");
    EXPECT_TRUE(order) << order.Error();
    return order ? tools::CheckIncludes(tree.Path(), order.Value()) : std::vector<std::string>{};
  }

  TempDir tree;
};

TEST_F(IncludeLayersTest, ATreeThatKeepsToTheLayersPasses) {
  EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(IncludeLayersTest, EachWayToRunAgainstTheLayersIsNamedByFileAndLine) {
  struct Case {
    const char* file;
    const char* text;
    // Null when the file must raise nothing. Line numbers count from 1 and include blank lines:
    // the second include in up.cpp follows one blank line and is reported at 3.
    const char* problem;
  } cases[] = {
      {"lib/base/up.cpp", "#include <vector>\n\n#include \"lib/a/a.h\"\n",
       "lib/base/up.cpp:3: includes \"lib/a/a.h\": lib/base lies below lib/a in layers.txt"},
      {"lib/base/top.cpp", "#include \"app/sub/main.cpp\"\n",
       "lib/base/top.cpp:1: includes \"app/sub/main.cpp\": lib/base lies below app in layers.txt"},
      {"lib/b/peer.cpp", "#include \"lib/a/a.h\"\n",
       "lib/b/peer.cpp:1: includes \"lib/a/a.h\": lib/b and lib/a are peers in layers.txt"},
      // A loop between two folders always has one include running up or between peers.
      {"lib/base/loop.h", "  #  include \"lib/a/a.h\"\n",
       "lib/base/loop.h:1: includes \"lib/a/a.h\": lib/base lies below lib/a in layers.txt"},
      {"app/window.cpp", "#include <SDL.h>\n",
       "app/window.cpp:1: includes <SDL.h>: layers.txt forbids app/ the headers starting \"SDL\""},
      {"app/sub/physics.h", "#include <btBulletDynamicsCommon.h>\n",
       "app/sub/physics.h:1: includes <btBulletDynamicsCommon.h>: layers.txt forbids app/ the "
       "headers starting \"bt\""},
      {"lib/stray.hpp", "", nullptr},  // in lib, which is listed: fine
      {"elsewhere.cpp", "", nullptr},  // not under a listed top folder: not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file, c.text);
    std::vector<std::string> problems = Check();
    if (c.problem) {
      // Comparing the whole list also shows that the rest of the tree stays free of problems.
      EXPECT_EQ(problems, std::vector<std::string>{c.problem});
    } else {
      EXPECT_EQ(problems, std::vector<std::string>{});
    }
    // Left in place, this file's problem would turn up again in the next row's list.
    std::filesystem::remove(tree / c.file);
  }
}

TEST_F(IncludeLayersTest, ASourceFileInNoListedFolderIsAProblem) {
  std::filesystem::create_directories(tree / "other");
  Write("other/x.cpp", "");
  // Listing other/inner makes other a top folder that is looked at, yet x.cpp lies outside inner.
  // No line here lists app, so its file raises nothing.
  Result<tools::LayerOrder> order = tools::ParseLayers("lib\nother/inner\n", "layers.txt");
  ASSERT_TRUE(order);
  std::vector<std::string> problems = tools::CheckIncludes(tree.Path(), order.Value());
  EXPECT_EQ(problems, std::vector<std::string>{
                          "other/x.cpp: lies in no folder of layers.txt; give its folder a line "
                          "there"});
}

TEST(IncludeLayers, ABadLayersFileIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    // The last two messages carry no line number because they concern the file as a whole.
    const char* error;
  } cases[] = {
      {"a\nb a\n", "layers.txt:2: \"a\" is listed twice"},
      {"a\n/abs\n", "layers.txt:2: \"/abs\" is not a folder relative to the root"},
      {"a\nup/../b\n", "layers.txt:2: \"up/../b\" is not a folder relative to the root"},
      {"a\nforbid a SDL\n", "layers.txt:2: expected \"forbid FOLDER: HEADER-START...\""},
      {"a\nforbid b: SDL\n", "layers.txt: forbid names \"b\", which no line lists"},
      {"# nothing\n\n", "layers.txt: lists no folders"},
  };
  for (const Case& c : cases) {
    Result<tools::LayerOrder> order = tools::ParseLayers(c.text, "layers.txt");
    EXPECT_FALSE(order) << c.text;
    EXPECT_EQ(order.Error(), c.error);
  }
}

}  // namespace
}  // namespace ink::test
