/*
 * Checks the geometry of a box's pose: where it is placed when it leaves the picture, where the
 * centre of its uncropped part lies, and how a pose of doubles becomes the whole numbers the
 * switcher takes. Placement works on unrounded values; rounding and clamping to the ranges happen
 * only in box_of. Positions are measured from the middle of the output, with y growing upwards.
 */
#include "recall/pose.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::daemon::recall {
namespace {

// The pose is on, with input 1, and its crops keep their defaults, so a test that needs crops sets
// them on the result.
Pose at(double x, double y, double size) {
  Pose pose;
  pose.enabled = true;
  pose.source = 1;
  pose.x = x;
  pose.y = y;
  pose.size = size;
  return pose;
}

struct OffStageVector {
  std::string label;
  Pose pose;
  std::string behavior;
  bool scale;
  double x, y, size;
};

TEST(OffStagePose, PlacesTheBoxJustOutsideTheOutput) {
  // The left crop moves the visible centre to 60, right of the middle, although x is -100.
  // Nearest-edge therefore sends the box out to the right.
  Pose cropped = at(-100, 0, 400);
  cropped.crop_left = 8000;
  // A box just outside has x = 1600 * (1 + size / 1000) and y = 900 * (1 + size / 1000), so size
  // 400 gives 2240 and 1260. The nearest-edge rows fit offsets taken as shares of half the output:
  // at (-500, 300) 500 / 1600 = 0.3125 is less than 300 / 900 = 0.333, so the box leaves upwards.
  const OffStageVector vectors[] = {
      {"centre box, left", at(0, 0, 400), "left", false, -2240, 0, 400},
      {"centre box, nearest edge ties to top", at(0, 0, 400), "nearest-edge", false, 0, 1260, 400},
      {"centre box, nearest corner", at(0, 0, 400), "nearest-corner", false, 2240, 1260, 400},
      {"right box, nearest edge keeps y", at(1000, 200, 400), "nearest-edge", false, 2240, 200, 400},
      {"right box, nearest corner shrunk", at(1000, 200, 400), "nearest-corner", true, 2240, 1260, 70},
      {"visible centre decides the side", cropped, "nearest-edge", false, 2240, 0, 400},
      {"shrinking keeps the position of the full size", at(0, 0, 400), "left", true, -2240, 0, 70},
      // A box at x -500, y 300, size 500: L = -2400, R = 2400, T = 1350, B = -1350.
      {"top-left", at(-500, 300, 500), "top-left", false, -2400, 1350, 500},
      {"top-centre", at(-500, 300, 500), "top-centre", false, 0, 1350, 500},
      {"top-right", at(-500, 300, 500), "top-right", false, 2400, 1350, 500},
      {"bottom-left", at(-500, 300, 500), "bottom-left", false, -2400, -1350, 500},
      {"bottom-centre", at(-500, 300, 500), "bottom-centre", false, 0, -1350, 500},
      {"bottom-right", at(-500, 300, 500), "bottom-right", false, 2400, -1350, 500},
      {"left-centre", at(-500, 300, 500), "left-centre", false, -2400, 0, 500},
      {"right-centre", at(-500, 300, 500), "right-centre", false, 2400, 0, 500},
      {"left keeps y", at(-500, 300, 500), "left", false, -2400, 300, 500},
      {"right keeps y", at(-500, 300, 500), "right", false, 2400, 300, 500},
      {"top keeps x", at(-500, 300, 500), "top", false, -500, 1350, 500},
      {"bottom keeps x", at(-500, 300, 500), "bottom", false, -500, -1350, 500},
      {"upper box leaves upwards", at(-500, 300, 500), "nearest-edge", false, -500, 1350, 500},
      {"upper box, nearest centre", at(-500, 300, 500), "nearest-centre", false, 0, 1350, 500},
      {"upper box, nearest corner", at(-500, 300, 500), "nearest-corner", false, -2400, 1350, 500},
      // A box low in the picture: x 200, y -600, size 200: R = 1920, B = -1080.
      {"low box leaves downwards", at(200, -600, 200), "nearest-edge", false, 200, -1080, 200},
      {"low box, nearest centre", at(200, -600, 200), "nearest-centre", false, 0, -1080, 200},
      {"low box, nearest corner", at(200, -600, 200), "nearest-corner", false, 1920, -1080, 200},
      // Far to the side: the side wins.
      {"side box, nearest centre", at(-1400, 100, 300), "nearest-centre", false, -2080, 0, 300},
      // Positions are not rounded: 1600 * 1.333.
      {"unrounded", at(0, 0, 333), "right", false, 2132.8, 0, 333},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.label);
    const auto behavior = behavior_from_name(v.behavior);
    // ASSERT and not EXPECT, because the optional is dereferenced on the next line.
    ASSERT_TRUE(behavior.has_value()) << v.behavior;
    const Pose out = offStagePose(v.pose, *behavior, v.scale);
    EXPECT_NEAR(out.x, v.x, 1e-9);
    EXPECT_NEAR(out.y, v.y, 1e-9);
    EXPECT_DOUBLE_EQ(out.size, v.size);
    // Only the place and size may change; the input, the crop and the on state come through as
    // given.
    EXPECT_EQ(out.enabled, v.pose.enabled);
    EXPECT_EQ(out.source, v.pose.source);
    EXPECT_EQ(out.crop_left, v.pose.crop_left);
  }
}

TEST(VisibleCentre, FollowsUnequalCrops) {
  Pose pose = at(400, -300, 500);
  // At size 500 the centre moves across by (6400 - 3200) * 0.5 / 20 = 80, from 400 to 480. The top
  // crop lowers it by 1800 * 0.5 / 20 = 45, from -300 to -345.
  pose.crop_top = 1800;
  pose.crop_right = 3200;
  pose.crop_left = 6400;
  const UnitPoint c = visibleCentre(pose);
  EXPECT_DOUBLE_EQ(c.across, 480);
  EXPECT_DOUBLE_EQ(c.down, -345);

  Pose shifted = at(-100, 0, 400);
  shifted.crop_left = 8000;
  // Here the shift is 8000 * 0.4 / 20 = 160, which takes -100 to 60.
  EXPECT_DOUBLE_EQ(visibleCentre(shifted).across, 60);
}

TEST(BehaviorNames, TheFifteenNamesRoundTripAndOthersAreRefused) {
  const char* names[] = {"top-left",    "top-centre",   "top-right",    "bottom-left",  "bottom-centre",
                         "bottom-right", "left-centre", "right-centre", "left",         "right",
                         "top",          "bottom",      "nearest-edge", "nearest-corner", "nearest-centre"};
  for (const char* name : names) {
    const auto behavior = behavior_from_name(name);
    ASSERT_TRUE(behavior.has_value()) << name;
    EXPECT_EQ(behavior_name(*behavior), name);
  }
  // Part of a name or its display form gives an empty optional and no fallback, so callers have to
  // check before using it.
  EXPECT_FALSE(behavior_from_name("nearest").has_value());
  EXPECT_FALSE(behavior_from_name("Top left").has_value());
}

TEST(Rounding, HalvesGoTowardsPositiveInfinity) {
  // Negative halves show the rule: -2.5 becomes -2, where std::round would give -3, and -0.5
  // becomes 0.
  const std::pair<double, int> cases[] = {{2.5, 3}, {-2.5, -2}, {2.4999, 2}, {-2.6, -3}, {0.5, 1}, {-0.5, 0}, {7, 7}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(round_half_up(value), expected) << value;
}

TEST(BoxOf, RoundsAndClampsToSwitcherRanges) {
  // All the numbers set here lie outside their range except crop_right, which is only rounded,
  // from 1599.5 to 1600. The rest end on a limit: size 12 rises to 70, and crop_top 18000.6 comes
  // down to 18000.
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

  // The numbers all differ, so two fields swapped in either direction would show. Whole values
  // within range must survive the round trip unchanged.
  BoxState original{true, 7, -123, 456, 789, 10, 20, 30, 40};
  EXPECT_EQ(box_of(pose_of(original)), original);
}

}  // namespace
}  // namespace orvanta::daemon::recall
