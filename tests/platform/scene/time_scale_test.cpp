/*
 * Checks that SetTimeScale brings an out-of-range scale into the span from 0 to
 * Time::kMaxTimeScale before TimeScale reads it back, with NaN counted as 0 and infinity as the
 * maximum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/scene/time.h"

namespace ink {
namespace {

TEST(TimeScaleTest, OutOfRangeScalesAreClamped) {
  struct Case {
    float scale;
    float expected;
  };
  const Case cases[] = {
      {0.5f, 0.5f},
      {-1.0f, 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {std::numeric_limits<float>::infinity(), Time::kMaxTimeScale},
      {1e30f, Time::kMaxTimeScale},
  };
  for (const Case& c : cases) {
    Time time;
    time.SetTimeScale(c.scale);
    EXPECT_EQ(time.TimeScale(), c.expected) << c.scale;
  }
}

}  // namespace
}  // namespace ink
