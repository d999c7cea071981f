#pragma once
// A box pose with unrounded geometry. Off-stage positions and in-between frames are worked out in
// this form and rounded to whole switcher units only when they become a BoxState.
#include <optional>
#include <string_view>
#include <vector>

#include "model/box_state.h"

namespace orvanta::daemon::motion {

struct Pose {
  bool enabled = false;
  int source = 0;
  double x = 0;
  double y = 0;
  double size = 500;
  double crop_top = 0;
  double crop_right = 0;
  double crop_bottom = 0;
  double crop_left = 0;
  bool operator==(const Pose&) const = default;
};

Pose pose_of(const BoxState& box);

// Rounds every unit to the nearest whole number (halves towards positive infinity) and clamps it to
// the switcher's range.
BoxState box_of(const Pose& pose);

// Nearest whole number, halves towards positive infinity (2.5 -> 3, -2.5 -> -2).
int round_half_up(double value);

// start + (end - start)·progress for every geometry member; enabled and source are taken from `end`.
Pose interpolate(const Pose& start, const Pose& end, double progress);

struct UnitPoint {
  double across = 0;
  double down = 0;
};

// Centre of the part of the box the viewer sees (it moves off x, y when opposite crops differ).
UnitPoint visibleCentre(const Pose& pose);

// Where a box comes in from or leaves to, in the order the Editor's drop-downs offer them.
enum class Behavior {
  TopLeft,
  TopCentre,
  TopRight,
  BottomLeft,
  BottomCentre,
  BottomRight,
  LeftCentre,
  RightCentre,
  Left,
  Right,
  Top,
  Bottom,
  NearestEdge,
  NearestCorner,
  NearestCentre,
};

std::string_view behavior_name(Behavior behavior);
std::optional<Behavior> behavior_from_name(std::string_view name);
// Every behaviour's name, in the drop-downs' order.
std::vector<std::string_view> behavior_names();

// A copy of the pose moved just outside the output by the behaviour (and shrunk to size 70 when
// `scale_to_minimum`); the position follows from the pose's own size even when shrunk. Unrounded.
Pose offStagePose(const Pose& pose, Behavior behavior, bool scale_to_minimum);

}  // namespace orvanta::daemon::motion
