/*
 * Converts boxes between whole switcher units and unrounded poses, blends two poses, and works out
 * where a box waits outside the output. Data enters through `pose_of`, is blended or moved off
 * stage as doubles, and leaves through `box_of`, the one step here that rounds, so rounding errors
 * do not build up from one calculation to the next. Off-stage placement uses the visible centre to
 * decide which side is nearest. No state is kept, and the functions work on copies.
 */
#include "motion/pose.h"

#include <cmath>
#include <utility>

namespace orvanta::daemon::motion {

namespace {

// Serves lookups in both directions and the list of names, so its order is the order
// `behavior_names` gives. A `Behavior` without a row here could not be read from text and would be
// written as "nearest-edge".
constexpr std::pair<Behavior, std::string_view> kBehaviorNames[] = {
    {Behavior::TopLeft, "top-left"},
    {Behavior::TopCentre, "top-centre"},
    {Behavior::TopRight, "top-right"},
    {Behavior::BottomLeft, "bottom-left"},
    {Behavior::BottomCentre, "bottom-centre"},
    {Behavior::BottomRight, "bottom-right"},
    {Behavior::LeftCentre, "left-centre"},
    {Behavior::RightCentre, "right-centre"},
    {Behavior::Left, "left"},
    {Behavior::Right, "right"},
    {Behavior::Top, "top"},
    {Behavior::Bottom, "bottom"},
    {Behavior::NearestEdge, "nearest-edge"},
    {Behavior::NearestCorner, "nearest-corner"},
    {Behavior::NearestCentre, "nearest-centre"},
};

}  // namespace

int round_half_up(double value) {
  // Beyond int's range the clamp that follows decides anyway; keep the conversion defined.
  const double r = std::floor(value + 0.5);
  // Written as a negated comparison so that NaN, which fails every comparison, also ends here
  // instead of reaching the cast.
  if (!(r > -2.0e9)) return -2'000'000'000;
  if (r > 2.0e9) return 2'000'000'000;
  return static_cast<int>(r);
}

Pose pose_of(const BoxState& box) {
  Pose pose;
  pose.enabled = box.enabled;
  pose.source = box.source;
  pose.x = box.x;
  pose.y = box.y;
  pose.size = box.size;
  pose.crop_top = box.crop_top;
  pose.crop_right = box.crop_right;
  pose.crop_bottom = box.crop_bottom;
  pose.crop_left = box.crop_left;
  return pose;
}

BoxState box_of(const Pose& pose) {
  BoxState box;
  box.enabled = pose.enabled;
  box.source = pose.source;
  box.x = round_half_up(pose.x);
  box.y = round_half_up(pose.y);
  box.size = round_half_up(pose.size);
  box.crop_top = round_half_up(pose.crop_top);
  box.crop_bottom = round_half_up(pose.crop_bottom);
  box.crop_left = round_half_up(pose.crop_left);
  box.crop_right = round_half_up(pose.crop_right);
  // Limits are applied last, to whole units, so rounding cannot carry a value back out of range.
  return within_box_limits(box);
}

// Progress is not clamped here: 0.25 between sizes 500 and 300 gives 450, and 1.5 would overshoot
// to 200.
Pose interpolate(const Pose& start, const Pose& end, double progress) {
  const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
  // Starting from `end` carries its input and on/off state even at progress 0; a caller that still
  // needs the old input must set it afterwards.
  Pose out = end;
  out.x = mix(start.x, end.x);
  out.y = mix(start.y, end.y);
  out.size = mix(start.size, end.size);
  out.crop_top = mix(start.crop_top, end.crop_top);
  out.crop_right = mix(start.crop_right, end.crop_right);
  out.crop_bottom = mix(start.crop_bottom, end.crop_bottom);
  out.crop_left = mix(start.crop_left, end.crop_left);
  return out;
}

// Equal opposite crops cancel out. Cropping more from the left moves the centre right, and
// cropping more from the top lowers it, since y grows upwards.
UnitPoint visibleCentre(const Pose& pose) {
  using O = OutputUnits;
  return UnitPoint{pose.x + (pose.crop_left - pose.crop_right) * pose.size / O::kCropShiftDivisor,
                   pose.y + (pose.crop_bottom - pose.crop_top) * pose.size / O::kCropShiftDivisor};
}

std::string_view behavior_name(Behavior behavior) {
  for (const auto& [b, name] : kBehaviorNames) {
    if (b == behavior) return name;
  }
  return "nearest-edge";
}

std::optional<Behavior> behavior_from_name(std::string_view name) {
  for (const auto& [b, n] : kBehaviorNames) {
    if (n == name) return b;
  }
  return std::nullopt;
}

std::vector<std::string_view> behavior_names() {
  std::vector<std::string_view> names;
  for (const auto& entry : kBehaviorNames) names.push_back(entry.second);
  return names;
}

Pose offStagePose(const Pose& pose, Behavior behavior, bool scale_to_minimum) {
  // Just outside the output: the uncropped box touches the edge it has crossed.
  using O = OutputUnits;
  // Half the output plus half the box, in units of half the output: a box at half of `kFullSize`
  // gives 1.5, so its centre lies one and a half half-widths from the middle.
  const double reach = 1.0 + pose.size / O::kFullSize;
  const double left = -O::kHalfWidth * reach;
  const double right = -left;
  const double top = O::kHalfHeight * reach;
  const double bottom = -top;

  const UnitPoint c = visibleCentre(pose);
  // A centre exactly on an axis counts as right or top.
  const double nearer_side = c.across < 0 ? left : right;
  const double nearer_top_bottom = c.down < 0 ? bottom : top;
  // Compared as shares of each half-dimension, so the output's shape does not favour one axis; a
  // tie goes to top or bottom.
  const bool sideways = std::fabs(c.across / O::kHalfWidth) > std::fabs(c.down / O::kHalfHeight);

  // Behaviours that name a single edge change one coordinate and keep the other from here.
  double x = pose.x;
  double y = pose.y;
  switch (behavior) {
    case Behavior::TopLeft: x = left, y = top; break;
    case Behavior::TopCentre: x = 0, y = top; break;
    case Behavior::TopRight: x = right, y = top; break;
    case Behavior::BottomLeft: x = left, y = bottom; break;
    case Behavior::BottomCentre: x = 0, y = bottom; break;
    case Behavior::BottomRight: x = right, y = bottom; break;
    case Behavior::LeftCentre: x = left, y = 0; break;
    case Behavior::RightCentre: x = right, y = 0; break;
    case Behavior::Left: x = left; break;
    case Behavior::Right: x = right; break;
    case Behavior::Top: y = top; break;
    case Behavior::Bottom: y = bottom; break;
    case Behavior::NearestEdge:
      if (sideways) x = nearer_side;
      else y = nearer_top_bottom;
      break;
    case Behavior::NearestCorner: x = nearer_side, y = nearer_top_bottom; break;
    case Behavior::NearestCentre:
      if (sideways) x = nearer_side, y = 0;
      else x = 0, y = nearer_top_bottom;
      break;
  }

  Pose out = pose;
  out.x = x;
  out.y = y;
  if (scale_to_minimum) out.size = BoxLimits::kMinSize;
  return out;
}

}  // namespace orvanta::daemon::motion
