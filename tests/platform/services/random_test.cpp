#include "platform/services/random.h"

#include <gtest/gtest.h>

#include <array>

namespace ink {
namespace {

TEST(RandomTest, SameSeedSameGameOtherSeedAnother) {
  Random a(7), b(7), c(8);
  int differ = 0;
  for (int i = 0; i < 100; ++i) {
    int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    differ += x != c.Range(0, 1000);
  }
  EXPECT_GT(differ, 90);
  a.Seed(7);
  Random fresh(7);
  EXPECT_EQ(a.NextU32(), fresh.NextU32());
}

TEST(RandomTest, RangeIsHalfOpenAndEven) {
  Random r(3);
  std::array<int, 5> counts{};
  for (int i = 0; i < 50'000; ++i) {
    int v = r.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    ++counts[v + 2];
  }
  for (int n : counts) EXPECT_NEAR(n, 10'000, 400);

  EXPECT_EQ(r.Range(4, 4), 4);  // empty range: its start
  EXPECT_EQ(r.Range(4, 1), 4);
  for (int i = 0; i < 1000; ++i) {
    float f = r.Value();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
}

}  // namespace
}  // namespace ink
