#include "motion/easing.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::daemon::motion {
namespace {

TEST(EaseProgress, EveryCurveRunsFromZeroThroughHalfToOne) {
  for (Easing easing : {Easing::Linear, Easing::Quadratic, Easing::Cubic, Easing::Quartic, Easing::Quintic}) {
    SCOPED_TRACE(std::string(easing_name(easing)));
    EXPECT_DOUBLE_EQ(easeProgress(0.0, easing), 0.0);
    EXPECT_DOUBLE_EQ(easeProgress(0.5, easing), 0.5);
    EXPECT_DOUBLE_EQ(easeProgress(1.0, easing), 1.0);
    double previous = 0;
    for (int i = 1; i <= 100; ++i) {
      const double eased = easeProgress(i / 100.0, easing);
      EXPECT_GE(eased, previous) << "at " << i / 100.0;
      previous = eased;
    }
  }
}

TEST(EasingNames, RoundTripAndUnknownIsCubic) {
  for (Easing easing : {Easing::Linear, Easing::Quadratic, Easing::Cubic, Easing::Quartic, Easing::Quintic}) {
    EXPECT_EQ(easing_from_name(easing_name(easing)), easing);
  }
  EXPECT_EQ(easing_name(Easing::Cubic), "ease-in-out-cubic");
  EXPECT_EQ(easing_from_name("ease-out"), Easing::Cubic);
}

}  // namespace
}  // namespace orvanta::daemon::motion
