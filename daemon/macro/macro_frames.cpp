/*
 * Turns a planned recall into macro ops in three steps. macro_timing picks a frame rate the
 * switcher can wait out in whole frames, macro_move samples the plan at that rate and keeps the
 * frames that differ, and macro_ops writes those as sleeps and field changes. The kFields table
 * drives both the opening values and the per-frame ops, so its order is the order of writing
 * throughout.
 */
#include "macro/macro_frames.h"

#include <algorithm>
#include <array>

#include "recall/scheduler.h"

namespace orvanta::daemon::macro {

namespace {

// Ties an op kind to the way its value is read from a box, so comparing and writing a field use
// the same number.
struct Field {
  OpKind kind;
  int (*read)(const BoxState&);
};

// Input and geometry before the enables: a box switched on in a frame shows up already in place.
constexpr std::array<Field, 10> kFields{{
    {OpKind::BoxInput, [](const BoxState& b) { return b.source; }},
    {OpKind::BoxX, [](const BoxState& b) { return b.x; }},
    {OpKind::BoxY, [](const BoxState& b) { return b.y; }},
    {OpKind::BoxSize, [](const BoxState& b) { return b.size; }},
    {OpKind::BoxMaskTop, [](const BoxState& b) { return b.crop_top; }},
    {OpKind::BoxMaskBottom, [](const BoxState& b) { return b.crop_bottom; }},
    {OpKind::BoxMaskLeft, [](const BoxState& b) { return b.crop_left; }},
    {OpKind::BoxMaskRight, [](const BoxState& b) { return b.crop_right; }},
    {OpKind::BoxMaskEnable, [](const BoxState& b) { return b.cropped() ? 1 : 0; }},
    {OpKind::BoxEnable, [](const BoxState& b) { return b.enabled ? 1 : 0; }},
}};

// Splits a wait into sleeps of at most kMaxSleepFrames: 6000 frames become 2500, 2500 and 1000.
// Zero frames add no op.
void append_sleep(MacroOps& ops, std::size_t frames) {
  while (frames > 0) {
    const int wait = static_cast<int>(std::min<std::size_t>(frames, kMaxSleepFrames));
    ops.push_back(MacroOp{OpKind::Sleep, 0, 0, wait});
    frames -= static_cast<std::size_t>(wait);
  }
}

}  // namespace

// Steps the rate down until it divides the switcher's. A show at 30 on a switcher at 50, with 30
// inside the recall limits, ends at 25 with 2 switcher frames per computed frame. The search stops
// at 1 at the latest.
MacroTiming macro_timing(int show_rate_hz, int switcher_rate_hz) {
  // With at least 1 here, sleep_frames cannot come out as 0.
  const int switcher = std::max(1, switcher_rate_hz);
  int rate = std::clamp(std::min(show_rate_hz, switcher), recall::kMinFrameRateHz, recall::kMaxFrameRateHz);
  while (rate > 1 && switcher % rate != 0) --rate;
  return MacroTiming{rate, switcher / rate};
}

MacroMove macro_move(const recall::RecallPlan& plan, MacroTiming timing) {
  MacroMove move;
  move.timing = timing;
  move.start = plan.start();
  // The same timetable and the same comparison as playback, so the macro shows what a recall shows.
  const recall::FrameSchedule schedule = recall::make_schedule(plan.total_ms, timing.animation_rate_hz);
  SuperSourceBoxes shown = move.start;
  for (std::size_t frame = 0; frame <= schedule.final_frame; ++frame) {
    const SuperSourceBoxes boxes = plan.sample(schedule.elapsed_ms(frame));
    // The final frame is kept even when nothing changed, so frames is never empty and macro_ops
    // has a last frame on which to write the full target.
    if (boxes == shown && frame != schedule.final_frame) continue;
    move.frames.push_back(MacroFrame{frame, boxes});
    shown = boxes;
  }
  return move;
}

void append_box_ops(MacroOps& ops, int super_source, int box, const BoxState& before, const BoxState& after, bool all) {
  for (const Field& field : kFields) {
    const int value = field.read(after);
    if (all || value != field.read(before)) ops.push_back(MacroOp{field.kind, super_source, box, value});
  }
}

MacroOps macro_ops(const MacroMove& move, int super_source) {
  MacroOps ops;
  // Fields the move changes start from the starting layout, even if the switcher is elsewhere.
  for (std::size_t box = 0; box < move.start.size(); ++box) {
    for (const Field& field : kFields) {
      const int start = field.read(move.start[box]);
      // Looks through all the frames, so a field that leaves its starting value and returns to it
      // by the end is set up front too.
      const bool changes = std::any_of(move.frames.begin(), move.frames.end(),
                                       [&](const MacroFrame& f) { return field.read(f.boxes[box]) != start; });
      if (changes) ops.push_back(MacroOp{field.kind, super_source, static_cast<int>(box), start});
    }
  }
  SuperSourceBoxes shown = move.start;
  std::size_t shown_index = 0;
  for (std::size_t i = 0; i < move.frames.size(); ++i) {
    const MacroFrame& frame = move.frames[i];
    const bool final = i + 1 == move.frames.size();
    // The wait comes before the frame's ops and covers skipped frames as well: from frame 3 to
    // frame 5 at 2 switcher frames each, it is 4.
    append_sleep(ops, (frame.index - shown_index) * static_cast<std::size_t>(move.timing.sleep_frames));
    for (std::size_t box = 0; box < frame.boxes.size(); ++box) {
      append_box_ops(ops, super_source, static_cast<int>(box), shown[box], frame.boxes[box], final);
    }
    shown = frame.boxes;
    shown_index = frame.index;
  }
  return ops;
}

}  // namespace orvanta::daemon::macro
