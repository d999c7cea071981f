#pragma once
// A recall's move as a switcher macro: the frames the recall would send, computed by the same planner
// and frame timetable, and the ops that replay them with the switcher's own frame clock.
#include <cstddef>
#include <vector>

#include "macro/macro_ops.h"
#include "model/box_state.h"
#include "recall/planner.h"

namespace orvanta::daemon::macro {

// The longest wait one sleep op is given; a longer pause between frames becomes several sleeps.
inline constexpr int kMaxSleepFrames = 2500;

struct MacroTiming {
  int animation_rate_hz = 30;  // the rate the frames are computed at
  int sleep_frames = 1;        // switcher frames from one computed frame to the next
  bool operator==(const MacroTiming&) const = default;
};

// A macro can only wait whole switcher frames, so frames are computed at the show's rate when it
// divides the switcher's frame rate, else at the nearest lower rate that does. Both rates must be
// at least 1.
MacroTiming macro_timing(int show_rate_hz, int switcher_rate_hz);

struct MacroFrame {
  std::size_t index = 0;  // frame number at the timing's animation rate
  SuperSourceBoxes boxes;
  bool operator==(const MacroFrame&) const = default;
};

struct MacroMove {
  MacroTiming timing;
  SuperSourceBoxes start;
  // Every frame in which something changes, as a recall at the same rate delivers them; the last is
  // the final frame and shows exactly the target.
  std::vector<MacroFrame> frames;
};

MacroMove macro_move(const recall::RecallPlan& plan, MacroTiming timing);

// The ops for one engine: first, at their starting values, the fields the move will change; then
// per frame a sleep since the previous frame and the fields that changed; the final frame writes
// every field of every box, so the macro ends on the target wherever the switcher started.
MacroOps macro_ops(const MacroMove& move, int super_source);

// The ops that set one box field by field, in the order a frame writes them; only the fields that
// differ from `before` unless `all`.
void append_box_ops(MacroOps& ops, int super_source, int box, const BoxState& before, const BoxState& after, bool all);

}  // namespace orvanta::daemon::macro
