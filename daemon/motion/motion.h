#pragma once
// The motion settings of a recall, read from the `motion` member (a MotionRecord) of a preset or a
// recall request. Only what shapes the move is kept; members the service has no use for (the
// crop aspect, the entry/live/exit records beyond live's id) and unknown members are ignored.
#include <array>
#include <string_view>

#include "common/result.h"
#include "model/box_state.h"
#include "model/json.h"
#include "motion/easing.h"
#include "motion/pose.h"

namespace orvanta::daemon::motion {

enum class SourceTransition {
  CutMidpoint,  // "cut-midpoint": the input switches at the cut point of the box's own move
  HideCut,      // "hide-cut": the box leaves with the old input and comes back with the new one
};

std::string_view source_transition_name(SourceTransition transition);

struct BoxMotion {
  double delay_ms = 0;
  double duration_ms = 1000;
  Easing easing = Easing::Cubic;
  SourceTransition source_transition = SourceTransition::CutMidpoint;
  double cut_point = 0.5;  // fraction of the box's own move, 0..1
  Behavior entry_behavior = Behavior::NearestEdge;
  Behavior exit_behavior = Behavior::NearestEdge;
  bool entry_scale_from_zero = false;
  bool exit_scale_to_zero = false;
  bool operator==(const BoxMotion&) const = default;
};

struct MotionSettings {
  double master_duration_ms = 1000;
  std::array<BoxMotion, kBoxesPerSuperSource> boxes{};  // index = box id 0..3
  bool operator==(const MotionSettings&) const = default;
};

// Longest accepted time in a motion record. Longer moves are refused rather than held for hours,
// and it keeps every frame time well inside the clock's range.
inline constexpr double kMaxMotionMs = 3'600'000;

// What a name the service does not know (easing, position, source transition) means.
enum class UnknownNames {
  // A preset being created or updated, a recall being asked for: it would be stored or played as
  // something it does not say, so it is refused with a sentence naming the member and the names allowed.
  Refuse,
  // A library as it was stored (a show being opened, a stored preset being recalled): that member's
  // default, exactly as the Editor's preview reads it, so shows saved before still open and play.
  MeanDefault,
};

// Absent or null (the whole record or any member) means the default. Box entries are matched to
// boxes by their `live` record's `id` (the last entry wins), or by their place in `boxes` when
// they carry no `live`. A box's `durationMs` defaults to `masterDurationMs`. A value of the wrong
// kind or out of range yields a sentence naming the member.
Result<MotionSettings> parse_motion(const Json& motion, UnknownNames unknown_names);

}  // namespace orvanta::daemon::motion
