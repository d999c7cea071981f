/*
 * Checks the easing curves that turn linear progress from 0 to 1 into eased progress, and the
 * names that select them. Curves are reached both by name and by enum value. A name that is not
 * known gives the cubic curve instead of an error, so a misspelt name passes silently.
 */
#include "recall/easing.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::daemon::recall {
namespace {

struct EasingVector {
  std::string name;
  double p;
  double expected;
};

TEST(EaseProgress, MatchesTheCurvesAtKnownPoints) {
  // With power n the first half is 2^(n-1) * p^n, and the second mirrors it as 1 - f(1 - p). For
  // cubic, 4 * 0.25^3 = 0.0625, and so 0.75 gives 0.9375.
  const EasingVector vectors[] = {
      {"linear", 0.25, 0.25},
      {"linear", 0.8, 0.8},
      {"ease-in-out-quadratic", 0.25, 0.125},
      {"ease-in-out-cubic", 0.25, 0.0625},
      {"ease-in-out-quartic", 0.25, 0.03125},
      {"ease-in-out-quintic", 0.25, 0.015625},
      {"ease-in-out-quadratic", 0.75, 0.875},
      {"ease-in-out-cubic", 0.75, 0.9375},
      {"ease-in-out-quartic", 0.75, 0.96875},
      {"ease-in-out-quintic", 0.75, 0.984375},
      {"ease-in-out-cubic", 0.1, 0.004},
      {"ease-in-out-cubic", 0.9, 0.996},
      // Names the curves do not know follow the cubic curve, as the preview does.
      {"bounce", 0.25, 0.0625},
      {"", 0.75, 0.9375},
  };
  for (const auto& v : vectors) {
    EXPECT_NEAR(easeProgress(v.p, v.name), v.expected, 1e-12) << v.name << " at " << v.p;
  }
}

TEST(EaseProgress, EveryCurveRunsFromZeroThroughHalfToOne) {
  for (Easing easing : {Easing::Linear, Easing::Quadratic, Easing::Cubic, Easing::Quartic, Easing::Quintic}) {
    SCOPED_TRACE(std::string(easing_name(easing)));
    EXPECT_DOUBLE_EQ(easeProgress(0.0, easing), 0.0);
    EXPECT_DOUBLE_EQ(easeProgress(0.5, easing), 0.5);
    EXPECT_DOUBLE_EQ(easeProgress(1.0, easing), 1.0);
    // Steps through the curve in hundredths to show that it never runs backwards, which the three
    // fixed points alone would not reveal.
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
  // The round trip alone would pass with any distinct names, so one is checked word for word.
  EXPECT_EQ(easing_name(Easing::Cubic), "ease-in-out-cubic");
  EXPECT_EQ(easing_from_name("ease-out"), Easing::Cubic);
}

}  // namespace
}  // namespace orvanta::daemon::recall
