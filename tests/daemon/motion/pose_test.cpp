/*
 * Checks the geometry behind a box on screen: where the visible part of a cropped pose is centred,
 * how behaviours are named, and how a fractional pose becomes the whole, bounded numbers of a
 * BoxState.
 */
#include "motion/pose.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::daemon::motion {
namespace {

Pose at(double x, double y, double size) {
  Pose pose;
  pose.enabled = true;
  pose.source = 1;
  pose.x = x;
  pose.y = y;
  pose.size = size;
  return pose;
}

TEST(VisibleCentre, FollowsUnequalCrops) {
  // Unequal crops shift the centre by half their difference times size / 10000. Across: 400 +
  // (6400 - 3200) / 2 * 0.05 = 480. Down: -300 - 1800 / 2 * 0.05 = -345, since cropping the top
  // lowers the centre.
  Pose pose = at(400, -300, 500);
  pose.crop_top = 1800;
  pose.crop_right = 3200;
  pose.crop_left = 6400;
  const UnitPoint c = visibleCentre(pose);
  EXPECT_DOUBLE_EQ(c.across, 480);
  EXPECT_DOUBLE_EQ(c.down, -345);

  Pose shifted = at(-100, 0, 400);
  shifted.crop_left = 8000;
  EXPECT_DOUBLE_EQ(visibleCentre(shifted).across, 60);
}

TEST(BehaviorNames, TheFifteenNamesRoundTripAndOthersAreRefused) {
  const char* names[] = {"top-left", "top-centre", "top-right", "bottom-left", "bottom-centre",
                         "bottom-right", "left-centre", "right-centre", "left", "right",
                         "top", "bottom", "nearest-edge", "nearest-corner", "nearest-centre"};
  for (const char* name : names) {
    const auto behavior = behavior_from_name(name);
    ASSERT_TRUE(behavior.has_value()) << name;
    EXPECT_EQ(behavior_name(*behavior), name);
  }
  EXPECT_FALSE(behavior_from_name("nearest").has_value());
  EXPECT_FALSE(behavior_from_name("Top left").has_value());
}

TEST(Rounding, HalvesGoTowardsPositiveInfinity) {
  // The negative halves matter: -2.5 becomes -2, where rounding away from zero would give -3.
  const std::pair<double, int> cases[] = {{2.5, 3}, {-2.5, -2}, {2.4999, 2}, {-2.6, -3}, {0.5, 1}, {-0.5, 0}, {7, 7}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(round_half_up(value), expected) << value;
}

TEST(BoxOf, RoundsAndClampsToSwitcherRanges) {
  // Most values lie outside their range and land on its nearest end, such as size 12 on 70. Only
  // crop_right stays inside, so 1599.5 shows the rounding to 1600.
  Pose pose = at(5000.4, -2712.5, 12);
  pose.crop_top = 18000.6;
  pose.crop_bottom = -3;
  pose.crop_left = 32100;
  pose.crop_right = 1599.5;
  const BoxState box = box_of(pose);
  EXPECT_EQ(box.x, 4800);
  EXPECT_EQ(box.y, -2700);
  EXPECT_EQ(box.size, 70);
  EXPECT_EQ(box.crop_top, 18000);
  EXPECT_EQ(box.crop_bottom, 0);
  EXPECT_EQ(box.crop_left, 32000);
  EXPECT_EQ(box.crop_right, 1600);
  EXPECT_TRUE(box.enabled);
  EXPECT_EQ(box.source, 1);

  // Whole values within range must survive the trip through a pose unchanged.
  BoxState original{true, 7, -123, 456, 789, 10, 20, 30, 40};
  EXPECT_EQ(box_of(pose_of(original)), original);
}

}  // namespace
}  // namespace orvanta::daemon::motion
