/*
 * Pins the easing curves and the names they are stored under. The curves are sampled through both
 * forms of easeProgress, by enum value and by name, and the name lookup is run in both directions,
 * so a changed exponent or spelling fails here.
 */
#include "motion/easing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orvanta::daemon::motion {
namespace {

TEST(EaseProgress, EveryCurveRunsFromZeroThroughHalfToOne) {
  for (Easing easing : {Easing::Linear, Easing::Quadratic, Easing::Cubic, Easing::Quartic, Easing::Quintic}) {
    SCOPED_TRACE(std::string(easing_name(easing)));
    EXPECT_DOUBLE_EQ(easeProgress(0.0, easing), 0.0);
    EXPECT_DOUBLE_EQ(easeProgress(0.5, easing), 0.5);
    EXPECT_DOUBLE_EQ(easeProgress(1.0, easing), 1.0);
    double previous = 0;
    // Steps of 0.01 check that progress does not fall between samples; equal neighbours pass.
    for (int i = 1; i <= 100; ++i) {
      const double eased = easeProgress(i / 100.0, easing);
      EXPECT_GE(eased, previous) << "at " << i / 100.0;
      previous = eased;
    }
  }
}

TEST(EasingNames, RoundTripAndUnknownIsNone) {
  for (Easing easing : {Easing::Linear, Easing::Quadratic, Easing::Cubic, Easing::Quartic, Easing::Quintic}) {
    EXPECT_EQ(easing_from_name(easing_name(easing)), easing);
  }
  EXPECT_EQ(easing_name(Easing::Cubic), "ease-in-out-cubic");
  // A miss gives nullopt, not a default curve, and case matters: "Linear" is not "linear".
  EXPECT_EQ(easing_from_name("ease-out"), std::nullopt);
  EXPECT_EQ(easing_from_name("Linear"), std::nullopt);
  EXPECT_EQ(easing_names(), (std::vector<std::string_view>{"ease-in-out-quadratic", "ease-in-out-cubic",
                                                           "ease-in-out-quartic", "ease-in-out-quintic", "linear"}));
}

// A stored name the curves do not know follows exponent 3, as the preview draws it.
TEST(EaseProgress, ByNameFollowsTheExponentsAndThreeForAnyOtherName) {
  // In the first half a curve of exponent n gives 2^(n-1) * p^n, so at a quarter cubic is 4 *
  // 0.015625 = 0.0625. The halfway value is the same for all of them and could not tell them
  // apart.
  const std::pair<const char*, double> cases[] = {
      {"ease-in-out-quadratic", 0.125},
      {"ease-in-out-cubic", 0.0625},
      {"ease-in-out-quartic", 0.03125},
      {"ease-in-out-quintic", 0.015625},
      {"linear", 0.25},
      {"ease-out-bounce", 0.0625},
      {"", 0.0625},
  };
  for (const auto& [name, at_quarter] : cases) {
    EXPECT_DOUBLE_EQ(easeProgress(0.25, name), at_quarter) << name;
    EXPECT_DOUBLE_EQ(easeProgress(0.5, name), 0.5) << name;
  }
}

}  // namespace
}  // namespace orvanta::daemon::motion
