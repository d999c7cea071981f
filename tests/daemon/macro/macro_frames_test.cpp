/*
 * Checks that a macro shows the same picture as a live recall of the same move. Each test takes a
 * start and a target layout through plan_recall, picks rates with macro_timing, samples the plan
 * into frames with macro_move and, in most cases, flattens those into ops with macro_ops. The
 * expected side comes from playing the same plan through the recall scheduler with a fake clock,
 * or from the shared segment cases. The replay helper then runs the ops on a layout so the two
 * sides can be compared frame by frame.
 */
#include "macro/macro_frames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../recall/recall_fixtures.h"
#include "macro_replay.h"
#include "motion/motion.h"
#include "segment_vectors.h"
#include "recall/scheduler.h"

namespace orvanta::daemon::macro {
namespace {

using namespace motion;
using recall::RecallPlan;
using recall::fixtures::all_off;
using recall::fixtures::box;
using testing::replay;
using testing::set_field;

// Time passes only as fast as playback asks, so every frame is on time and none is skipped.
class InstantGate final : public recall::FrameGate {
 public:
  recall::Clock::time_point now() const override { return now_; }
  // Jumps the clock straight to the deadline, and max keeps it from running backwards when the
  // deadline has passed. Returning nullopt means nothing interrupted the wait, so playback carries
  // on.
  std::optional<recall::RecallOutcome> wait_until(recall::Clock::time_point deadline) override {
    now_ = std::max(now_, deadline);
    return std::nullopt;
  }

 private:
  recall::Clock::time_point now_{};
};

// The frames a recall of the plan sends at the rate: each delivered frame's index and the layout
// the engine holds once it has arrived.
std::vector<MacroFrame> recalled_frames(const RecallPlan& plan, int rate_hz) {
  std::vector<MacroFrame> frames;
  // The sink is handed only the boxes that changed, so the layout has to be carried from frame to
  // frame, beginning with the plan's start.
  SuperSourceBoxes shown = plan.start();
  InstantGate gate;
  const auto sink = [&](std::size_t index, bool, int, const FrameChanges& changes) -> Status {
    for (const BoxChange& change : changes) shown[change.box_id] = change.state;
    // Stores a copy of the full layout, so later changes to the running one leave earlier frames
    // alone.
    frames.push_back(MacroFrame{index, shown});
    return success();
  };
  const auto report = recall::play_recall(plan, 0, rate_hz, sink, gate);
  // Without this check, a playback that ended early would give a short list that looks like a
  // difference in the macro.
  EXPECT_EQ(report.outcome, recall::RecallOutcome::Completed);
  return frames;
}

// One move with the show's and the switcher's frame rates. The two may differ, in which case
// macro_timing settles the rate the macro is animated at.
struct MoveCase {
  std::string label;
  SuperSourceBoxes start;
  SuperSourceBoxes target;
  MotionSettings motion;
  int show_rate_hz = 30;
  int switcher_rate_hz = 30;
  int super_source = 0;
};

// The moves shared by the next two tests. A case added here is checked both against the recall and
// through the ops.
std::vector<MoveCase> move_cases() {
  std::vector<MoveCase> cases;
  {
    MoveCase c{"entry", all_off(), all_off(), {}};
    c.target[0] = box(true, 3, 800, -400, 500);
    cases.push_back(c);
  }
  {
    MoveCase c{"exit, at a rate the switcher's divides", all_off(), all_off(), {}};
    c.start[1] = box(true, 2, -1200, 300, 400);
    // 25 divides 50, so the show's rate is kept and each animation frame lasts two switcher
    // frames.
    c.show_rate_hz = 25;
    c.switcher_rate_hz = 50;
    cases.push_back(c);
  }
  {
    MoveCase c{"hide-cut", all_off(), all_off(), {}};
    c.start[0] = box(true, 1, 0, 0, 600);
    c.target[0] = box(true, 2, 0, 0, 600);
    c.motion.boxes[0].source_transition = SourceTransition::HideCut;
    cases.push_back(c);
  }
  {
    MoveCase c{"scale from zero, at a rate lowered to one the switcher's divides", all_off(), all_off(), {}};
    c.target[2] = box(true, 4, 400, 400, 300);
    c.motion.boxes[2].entry_scale_from_zero = true;
    // 30 does not divide 50, so this case runs at 25, the nearest lower rate that does.
    c.show_rate_hz = 30;
    c.switcher_rate_hz = 50;
    cases.push_back(c);
  }
  {
    MoveCase c{"second engine, every box moving, cropping and a cut", all_off(), all_off(), {}};
    // Box 2 has x 0 at both ends and box 1 keeps size 400, but y goes from 500 to -500 for all
    // four, so each box changes something.
    for (int i = 0; i < 4; ++i) {
      c.start[i] = box(true, i + 1, -2000 + 1000 * i, 500, 400);
      c.target[i] = box(true, i + 1, 2000 - 1000 * i, -500, 300 + 100 * i);
    }
    // Going from no crop to a crop means the mask flag has to change during the move too.
    c.target[1].crop_left = 4000;
    c.target[3].source = 1000;
    c.motion.boxes[3].easing = Easing::Linear;
    c.super_source = 1;
    c.show_rate_hz = 60;
    c.switcher_rate_hz = 60;
    cases.push_back(c);
  }
  {
    MoveCase c{"a late box leaves frames with nothing to change", all_off(), all_off(), {}};
    c.start[0] = box(true, 1, 0, 0, 500);
    c.target[0] = box(true, 1, 1000, 0, 500);
    // The box is asked to move from 1200 to 1600 ms of a 2000 ms move. At 30 frames a second that
    // is frames 36 to 48 of 60, with nothing to write on either side.
    c.motion.master_duration_ms = 2000;
    c.motion.boxes[0].delay_ms = 1200;
    c.motion.boxes[0].duration_ms = 400;
    c.switcher_rate_hz = 60;
    cases.push_back(c);
  }
  {
    MoveCase c{"a hidden box only takes its settings at the end", all_off(), all_off(), {}};
    c.target[3] = box(false, 7, 1500, 0, 200);
    cases.push_back(c);
  }
  return cases;
}

TEST(MacroFrames, AreTheFramesARecallSendsAtTheMacrosRate) {
  for (const MoveCase& c : move_cases()) {
    const RecallPlan plan = recall::plan_recall(c.start, c.target, c.motion);
    const MacroTiming timing = macro_timing(c.show_rate_hz, c.switcher_rate_hz);
    const MacroMove move = macro_move(plan, timing);
    ASSERT_FALSE(move.frames.empty()) << c.label;
    // The recall is played at the macro's animation rate, not the show's; at 30 on a 50 Hz
    // switcher the two would otherwise have different frames. Indexes are compared too, so both
    // must leave out the same frames.
    EXPECT_EQ(move.frames, recalled_frames(plan, timing.animation_rate_hz)) << c.label;
    EXPECT_EQ(move.frames.back().boxes, c.target) << c.label;
  }
}

// Replays each macro twice: from an unrelated layout to show that it does not depend on what came
// before, and from the move's own start to check each frame.
TEST(MacroFrames, OpsReplayEveryFrameAndEndOnTheFullTarget) {
  for (const MoveCase& c : move_cases()) {
    const RecallPlan plan = recall::plan_recall(c.start, c.target, c.motion);
    const MacroMove move = macro_move(plan, macro_timing(c.show_rate_hz, c.switcher_rate_hz));
    const MacroOps ops = macro_ops(move, c.super_source);
    // Started from a layout unlike any of the move's, the macro still ends on the target.
    SuperSourceBoxes elsewhere;
    for (auto& b : elsewhere) b = box(true, 5, 4000, -2000, 1000);
    const auto replayed = replay(ops, elsewhere, c.super_source);
    // Replay always returns one group for the ops before the first sleep. When the move has a
    // frame 0 that group is the frame itself; otherwise it holds only the opening values and
    // counts as one extra.
    ASSERT_EQ(replayed.size(), move.frames.size() + (move.frames.front().index == 0 ? 0 : 1)) << c.label;
    EXPECT_EQ(replayed.back().boxes, c.target) << c.label;
    // The final frame writes every field of every box.
    EXPECT_EQ(replayed.back().ops.size(), 4u * 10u) << c.label;

    // Started where the move starts, every frame shows what the recall shows, a whole number of
    // switcher frames apart, and no frame but the last writes a field it does not change.
    const auto from_start = replay(ops, c.start, c.super_source);
    // Skips the extra opening group, if there is one, so that index i means the same frame on both
    // sides.
    const std::size_t offset = from_start.size() - move.frames.size();
    for (std::size_t i = 0; i < move.frames.size(); ++i) {
      const auto& frame = from_start[i + offset];
      const std::string where = c.label + ", frame " + std::to_string(move.frames[i].index);
      EXPECT_FALSE(frame.inconsistent) << where;
      EXPECT_EQ(frame.boxes, move.frames[i].boxes) << where;
      EXPECT_EQ(frame.switcher_frame, move.frames[i].index * move.timing.sleep_frames) << where;
      // The first frame sets starting values and the last writes everything, so both may hold ops
      // that change nothing.
      if (i == 0 || i + 1 == move.frames.size()) continue;
      const auto& before = from_start[i + offset - 1].boxes;
      for (const MacroOp& op : frame.ops) {
        // Applies the op to a copy of the box as it was one frame earlier. If the copy comes out
        // the same, the op was redundant.
        BoxState unchanged = before[op.box];
        set_field(unchanged, op);
        // The layout has no field for the mask flag, it follows from the crops, so the copy above
        // cannot show a change of flag. It is compared with whether the box was cropped before.
        const bool flag_changes = op.kind == OpKind::BoxMaskEnable && before[op.box].cropped() != (op.value != 0);
        EXPECT_TRUE(unchanged != before[op.box] || flag_changes) << where << ": op " << std::string(op_xml_id(op.kind));
      }
    }
    for (const MacroOp& op : ops) {
      if (op.kind == OpKind::Sleep) {
        // A sleep of 0 would put two frames on the same switcher frame, and longer waits than the
        // limit have to be split.
        EXPECT_GE(op.value, 1) << c.label;
        EXPECT_LE(op.value, kMaxSleepFrames) << c.label;
      }
    }
  }
}

// The shared segment cases, played as a macro at 50 frames a second: at every case time that falls on
// a frame, the layout the ops leave is the box the case expects.
TEST(MacroFrames, ShowTheSharedSegmentCasesOnTheirFrames) {
  constexpr int kRate = 50;
  constexpr double kFrameMs = 1000.0 / kRate;
  std::size_t compared = 0;
  const Json vectors = daemon::testing::segment_vectors();
  for (const Json& c : vectors.at("segments")) {
    const double t = c.at("t").get<double>();
    const double frame = t / kFrameMs;
    // At 50 frames a second a frame lasts 20 ms. A case at 140 ms falls on frame 7 and is
    // compared; one at 150 ms gives 7.5 and is skipped, as the macro shows nothing new between
    // frames.
    if (frame != static_cast<double>(static_cast<std::size_t>(frame))) continue;
    SCOPED_TRACE(c.at("label").get<std::string>() + " at " + std::to_string(t) + " ms");
    const auto motion = parse_motion(c.at("motion"), UnknownNames::MeanDefault);
    ASSERT_TRUE(motion.ok()) << motion.error();
    // Only box 0 is used; the others are off at both ends, so they play no part in the comparison.
    SuperSourceBoxes start = all_off();
    SuperSourceBoxes target = all_off();
    start[0] = daemon::testing::segment_box(c.at("switcher"));
    target[0] = daemon::testing::segment_box(c.at("stage"));
    const MacroMove move = macro_move(recall::plan_recall(start, target, *motion), macro_timing(kRate, kRate));
    const auto replayed = replay(macro_ops(move, 0), start, 0);
    // The layout once the last frame at or before the case's time has run.
    BoxState shown = start[0];
    for (const auto& f : replayed) {
      // Replayed frames come in time order, so the last match wins. Frames without changes may be
      // absent, which is why the newest earlier one stands in for them.
      if (f.switcher_frame <= static_cast<std::size_t>(frame)) shown = f.boxes[0];
    }
    const auto& expected = c.at("expected");
    if (expected.at("enabled").get<bool>()) {
      EXPECT_EQ(shown, daemon::testing::segment_box(expected));
    } else {
      // A box that should not be seen may be either switched off or still on but outside the
      // picture, so the exact layout is not compared.
      EXPECT_TRUE(!shown.enabled || daemon::testing::outside_output(shown)) << "on at x " << shown.x << ", y " << shown.y;
    }
    ++compared;
  }
  // Fails if the filter above skipped every case, which would otherwise pass without comparing
  // anything.
  EXPECT_GT(compared, 0u);
}

// Only x differs between the layouts, so the opening is a single op that sets x to its starting
// value 0, followed at once by a sleep. That op lets the move begin in the right place whatever
// the switcher was showing.
TEST(MacroFrames, OpenWithTheStartOfEveryFieldTheMoveChanges) {
  SuperSourceBoxes start = all_off();
  start[0] = box(true, 1, 0, 0, 500);
  SuperSourceBoxes target = start;
  target[0].x = -800;
  const MacroMove move = macro_move(recall::plan_recall(start, target, MotionSettings{}), macro_timing(30, 30));
  const MacroOps ops = macro_ops(move, 0);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front(), (MacroOp{OpKind::BoxX, 0, 0, 0}));
  EXPECT_EQ(ops[1].kind, OpKind::Sleep);
}

// Going down from 30 on a 50 Hz switcher, 25 is the first rate that divides it, with 2 switcher
// frames each. In every row the rate times the sleep length gives the switcher's rate. A prime
// rate such as 59 leaves only 1, with a sleep of 59.
TEST(MacroTiming, UsesTheShowsRateOrTheNearestLowerOneTheSwitchersDivides) {
  struct Case {
    int show;
    int switcher;
    MacroTiming expected;
  };
  const Case cases[] = {
      {30, 30, {30, 1}},
      {30, 60, {30, 2}},
      {30, 50, {25, 2}},
      {25, 50, {25, 2}},
      {60, 50, {50, 1}},
      {30, 24, {24, 1}},
      {30, 1, {1, 1}},
      {7, 30, {6, 5}},
      {60, 120, {60, 2}},
      {50, 59, {1, 59}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(macro_timing(c.show, c.switcher), c.expected) << c.show << " on " << c.switcher;
  }
}

TEST(MacroFrames, ALongPauseIsSplitIntoSleepsTheSwitcherTakes) {
  SuperSourceBoxes start = all_off();
  start[0] = box(true, 1, 0, 0, 500);
  SuperSourceBoxes target = start;
  target[0].x = 1000;
  MotionSettings motion;
  motion.master_duration_ms = 200'000;
  motion.boxes[0].delay_ms = 190'000;
  // With no duration the box jumps once the delay of 190 seconds is over, which leaves one long
  // wait before it.
  motion.boxes[0].duration_ms = 0;
  const MacroMove move = macro_move(recall::plan_recall(start, target, motion), macro_timing(30, 30));
  const auto replayed = replay(macro_ops(move, 0), start, 0);
  // Replay adds up the sleeps, so however the wait is split the total must still be 200 seconds at
  // 30 frames, or 6000.
  EXPECT_EQ(replayed.back().switcher_frame, 200u * 30u);
  EXPECT_EQ(replayed.back().boxes, target);
}

}  // namespace
}  // namespace orvanta::daemon::macro
