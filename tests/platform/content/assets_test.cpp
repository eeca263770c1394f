// The asset store: one load per name, failures kept, names known for the dump, and loads
// that come back to themselves refused.
#include <gtest/gtest.h>

#include "platform/content/assets.h"

namespace ink::test {
namespace {

struct Note {
  static constexpr std::string_view kAssetKind = "note";
  std::string text;
};

TEST(Assets, LoadsOncePerNameAndKeepsFailures) {
  Assets assets;
  int loads = 0;
  assets.RegisterLoader<Note>([&](const std::string& name) -> Result<Asset<Note>> {
    ++loads;
    if (name == "bad") return Failure{"bad.json: broken"};
    return std::make_shared<const Note>(Note{"text of " + name});
  });

  Result<Asset<Note>> a = assets.Get<Note>("a");
  ASSERT_TRUE(a.Ok());
  EXPECT_EQ(a.Value()->text, "text of a");
  EXPECT_EQ(assets.Get<Note>("a").Value(), a.Value());
  EXPECT_EQ(assets.NameOf(a.Value().get()), "a");
  EXPECT_EQ(assets.Get<Note>("bad").Error(), "bad.json: broken");
  EXPECT_EQ(assets.Get<Note>("bad").Error(), "bad.json: broken");
  EXPECT_EQ(loads, 2);

  EXPECT_FALSE(assets.Get<Note>("../a").Ok());
  EXPECT_EQ(assets.GetUntyped("mesh", "a").Error(), "no loader for mesh assets");
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(assets.NameOf(&loads), "");
}

TEST(Assets, ALoadThatNeedsItselfIsACycleAndDeepChainsStop) {
  Assets assets;
  // "n3" needs "n2" needs "n1" ...; "loop" needs "loop2" needs "loop".
  assets.RegisterLoader<Note>([&](const std::string& name) -> Result<Asset<Note>> {
    std::string next;
    if (name == "loop") next = "loop2";
    if (name == "loop2") next = "loop";
    if (name.starts_with("n") && name != "n0")
      next = "n" + std::to_string(std::stoi(name.substr(1)) - 1);
    if (!next.empty()) {
      Result<Asset<Note>> inner = assets.Get<Note>(next);
      if (!inner) return Failure{name + " <- " + inner.Error()};
    }
    return std::make_shared<const Note>();
  });

  Result<Asset<Note>> loop = assets.Get<Note>("loop");
  ASSERT_FALSE(loop.Ok());
  EXPECT_EQ(loop.Error(),
            "loop <- loop2 <- note \"loop\" references itself (loop -> loop2 -> loop)");

  EXPECT_TRUE(assets.Get<Note>("n10").Ok());
  Result<Asset<Note>> deep = assets.Get<Note>("n40");
  ASSERT_FALSE(deep.Ok());
  EXPECT_NE(deep.Error().find("nested more than 16 loads deep"), std::string::npos);
  // Too deep is a property of the chain, not of the inner objects: one from inside that
  // chain, loaded on its own, is fine.
  EXPECT_TRUE(assets.Get<Note>("n25").Ok());
  EXPECT_FALSE(assets.Get<Note>("n40").Ok());
}

}  // namespace
}  // namespace ink::test
