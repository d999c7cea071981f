/*
 * Plays recall plans against a clock the tests control and checks which frames reach the switcher,
 * when, and with what in them. The frame timetable is first checked by itself, from a length and a
 * rate. The playback tests then build a plan with plan_recall, give play_recall a VirtualGate to
 * wait on and a sink to send to, and compare its report with what those two recorded. Because the
 * gate jumps to each deadline, a one-second recall needs no real waiting, and lateness or a stop
 * happens just where a test sets it up.
 */
#include "recall/scheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "recall_fixtures.h"

namespace orvanta::daemon::recall {
namespace {

using namespace motion;

using namespace fixtures;
using std::chrono::nanoseconds;

// Time stands still except where the test moves it: waits jump straight to their deadline.
class VirtualGate final : public FrameGate {
 public:
  Clock::time_point now() const override { return now_; }
  std::optional<RecallOutcome> wait_until(Clock::time_point deadline) override {
    deadlines.push_back(deadline);
    // Time never runs backwards: a deadline already passed leaves the clock alone, which is how a
    // late sender stays late.
    if (deadline > now_) now_ = deadline;
    // The deadline was pushed just above, so the count includes this wait. With stop_at_wait at
    // 10, ten waits pass and the eleventh is answered with Superseded.
    if (stop_at_wait && deadlines.size() > *stop_at_wait) return RecallOutcome::Superseded;
    return std::nullopt;
  }
  void advance(Clock::duration d) { now_ += d; }

  std::vector<Clock::time_point> deadlines;
  std::optional<std::size_t> stop_at_wait;  // the wait after this many answers "stop"

 private:
  Clock::time_point now_ = Clock::time_point(std::chrono::seconds(1000));
};

struct Delivered {
  std::size_t frame;
  bool final;
  int engine;
  FrameChanges changes;
};

// Applies each frame to a copy of the switcher's boxes, as a switcher would.
struct RecordingSink {
  explicit RecordingSink(SuperSourceBoxes initial) : boxes(initial) {}
  // The returned function holds a pointer to this recorder, so the recorder has to stay in place
  // and outlive the playback.
  FrameSink sink() {
    return [this](std::size_t frame, bool final, int engine, const FrameChanges& changes) -> Status {
      frames.push_back({frame, final, engine, changes});
      for (const auto& change : changes) boxes[change.box_id] = change.state;
      // Runs after the changes are applied, so a hook sees the boxes as this frame left them.
      // Advancing the gate here makes the send itself take time.
      if (on_frame) on_frame();
      return success();
    };
  }
  SuperSourceBoxes boxes;
  std::vector<Delivered> frames;
  std::function<void()> on_frame;
};

struct ScheduleCase {
  double total_ms;
  int hz;
  int effective_hz;
  std::size_t final_frame;
};

// The rate is held to 1 to 60 Hz, and the last frame is the length in periods, rounded up. 1001 ms
// at 30 Hz is 30.03 periods, so frame 31 is the last; a negative length counts as zero and leaves
// frame 0 alone.
TEST(FrameSchedule, PlacesFramesOnTheRateGridUpToTheEnd) {
  const ScheduleCase cases[] = {
      {1000, 30, 30, 30},
      {1000, 60, 60, 60},
      {100, 60, 60, 6},
      {0, 30, 30, 0},
      {10, 1, 1, 1},
      {16.7, 60, 60, 2},
      {1000, 0, 1, 1},
      {1000, 500, 60, 60},
      {1001, 30, 30, 31},
      {-5, 30, 30, 0},
  };
  for (const auto& c : cases) {
    const FrameSchedule s = make_schedule(c.total_ms, c.hz);
    EXPECT_EQ(s.frame_rate_hz, c.effective_hz) << c.total_ms << " ms at " << c.hz;
    EXPECT_EQ(s.final_frame, c.final_frame) << c.total_ms << " ms at " << c.hz;
    // The last frame's elapsed time is the recall's own length, not its place on the grid. For
    // 16.7 ms at 60 Hz the last frame is 2, yet it reads 16.7 ms and not 33.3, so sampling there
    // gives the end of the motion.
    EXPECT_DOUBLE_EQ(s.elapsed_ms(s.final_frame), std::max(0.0, c.total_ms));
  }
  const FrameSchedule s = make_schedule(2000, 60);
  EXPECT_EQ(s.offset(60), std::chrono::seconds(1));
  EXPECT_EQ(s.offset(120), std::chrono::seconds(2));
  EXPECT_EQ(s.offset(1), nanoseconds(16'666'666));
  // Adding up 59 steps of 16,666,666 ns would give 983,333,294 ns, 39 ns short, and the gap would
  // grow with the length of the recall.
  EXPECT_EQ(s.offset(59), nanoseconds(983'333'333));  // from the start, not 59 rounded steps
  EXPECT_NEAR(s.elapsed_ms(30), 500, 1e-9);
}

struct Slide {
  SuperSourceBoxes current;
  SuperSourceBoxes target;
  RecallPlan plan;
};

// Box 1, on at the centre, slides to x 4000 over one second; the others stay off.
Slide box_1_slide() {
  SuperSourceBoxes current = all_off();
  current[0].enabled = true;
  SuperSourceBoxes target = current;
  target[0].x = 4000;
  return {current, target, plan_recall(current, target, linear_motion(1000))};
}

TEST(PlayRecall, DeliversEveryFrameOnScheduleAndEndsOnTheTarget) {
  SuperSourceBoxes target = all_off();
  target[0] = box(false, 1, 3000, 0, 400);
  SuperSourceBoxes current = all_off();
  current[0].enabled = true;
  target[0].enabled = true;
  const RecallPlan plan = plan_recall(current, target, linear_motion(1000));

  VirtualGate gate;
  const Clock::time_point start = gate.now();
  RecordingSink sink(current);
  const PlaybackReport report = play_recall(plan, 1, 60, sink.sink(), gate);

  EXPECT_EQ(report.outcome, RecallOutcome::Completed);
  EXPECT_EQ(report.frames_skipped, 0u);
  // Frames 0 to 60 are each waited for, the empty frame 0 included, so there is one wait more than
  // there are frames sent.
  ASSERT_EQ(gate.deadlines.size(), 61u);
  const FrameSchedule schedule = make_schedule(1000, 60);
  for (std::size_t k = 0; k < gate.deadlines.size(); ++k) EXPECT_EQ(gate.deadlines[k], start + schedule.offset(k));
  // Frame 0 shows the switcher's own picture, so it has nothing to send.
  ASSERT_EQ(sink.frames.size(), 60u);
  EXPECT_EQ(report.frames_delivered, 60u);
  for (std::size_t i = 0; i < sink.frames.size(); ++i) {
    EXPECT_EQ(sink.frames[i].frame, i + 1);
    EXPECT_EQ(sink.frames[i].final, i + 1 == schedule.final_frame);
    EXPECT_EQ(sink.frames[i].engine, 1);
    // Box 1 covers 3000 in 60 frames, 50 a frame, so each frame after the first has exactly this
    // one change.
    ASSERT_EQ(sink.frames[i].changes.size(), 1u);
    EXPECT_EQ(sink.frames[i].changes[0].box_id, 0);
    EXPECT_EQ(sink.frames[i].changes[0].state, plan.sample(schedule.elapsed_ms(i + 1))[0]);
  }
  EXPECT_EQ(sink.boxes, target);
}

TEST(PlayRecall, SendsOnlyTheBoxesThatChangedSinceTheLastFrame) {
  SuperSourceBoxes current = all_off();
  current[0] = box(true, 1, -1000, 0, 400);
  current[2] = box(true, 3, 500, 500, 300);
  SuperSourceBoxes target = current;
  target[0].x = 1000;                      // moves the whole time
  target[1] = box(false, 2, 0, 300, 400);  // hidden: set when its window ends
  target[3] = box(true, 4, 0, 0, 500);     // enters
  MotionSettings motion = linear_motion(1000);
  // Box ids count from 0 while the remarks count boxes from 1. Id 1 has its window from 500 to 600
  // ms; id 3 has a window of no length at 900 ms.
  motion.boxes[1].delay_ms = 500;
  motion.boxes[1].duration_ms = 100;
  motion.boxes[3].delay_ms = 900;
  motion.boxes[3].duration_ms = 0;
  const RecallPlan plan = plan_recall(current, target, motion);

  VirtualGate gate;
  RecordingSink sink(current);
  const PlaybackReport report = play_recall(plan, 0, 50, sink.sink(), gate);
  ASSERT_EQ(report.outcome, RecallOutcome::Completed);
  EXPECT_EQ(sink.boxes, target);

  const FrameSchedule schedule = make_schedule(plan.total_ms, 50);
  SuperSourceBoxes previous = current;
  std::vector<std::size_t> box1_frames;
  std::vector<std::size_t> box3_frames;
  for (const auto& delivered : sink.frames) {
    // Works out the expected changes independently: sample the plan at this frame's time and
    // compare it with the sample at the frame delivered before. The comparison below also fixes
    // the order, lowest box id first.
    const SuperSourceBoxes expected = plan.sample(schedule.elapsed_ms(delivered.frame));
    FrameChanges wanted;
    for (int i = 0; i < 4; ++i) {
      if (expected[i] != previous[i]) wanted.push_back({i, expected[i]});
    }
    EXPECT_EQ(delivered.changes, wanted) << "frame " << delivered.frame;
    for (const auto& change : delivered.changes) {
      EXPECT_NE(change.box_id, 2) << "box 3 never changes";
      if (change.box_id == 1) box1_frames.push_back(delivered.frame);
      if (change.box_id == 3) box3_frames.push_back(delivered.frame);
    }
    previous = expected;
  }
  // 50 Hz: 20 ms per frame. Box 2 takes its settings at 600 ms (frame 30), box 4 enters at 900 ms
  // (frame 45) and is placed at its entry position from frame 0 until then.
  EXPECT_EQ(box1_frames, (std::vector<std::size_t>{30}));
  ASSERT_EQ(box3_frames.size(), 2u);
  EXPECT_EQ(box3_frames[0], 0u);
  EXPECT_EQ(box3_frames[1], 45u);
}

// 100 ms at 60 Hz ends on frame 6. Frames 0 to 5 have no changes and are not sent, but the last
// one goes out with an empty list so the sink still learns that the recall has ended.
TEST(PlayRecall, TheFinalFrameIsDeliveredEvenWithNothingToChange) {
  const RecallPlan plan = plan_recall(all_off(), all_off(), linear_motion(100));
  VirtualGate gate;
  RecordingSink sink(all_off());
  const PlaybackReport report = play_recall(plan, 0, 60, sink.sink(), gate);
  EXPECT_EQ(report.outcome, RecallOutcome::Completed);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].frame, 6u);
  EXPECT_TRUE(sink.frames[0].changes.empty());
}

// With no length, frame 0 is also the last frame, so it carries the target at once, and only the
// one box that differs.
TEST(PlayRecall, AnInstantRecallIsOneFrameWithTheTarget) {
  SuperSourceBoxes target = all_off();
  target[2] = box(true, 7, 100, 100, 100);
  const RecallPlan plan = plan_recall(all_off(), target, linear_motion(0));
  VirtualGate gate;
  RecordingSink sink(all_off());
  EXPECT_EQ(play_recall(plan, 0, 30, sink.sink(), gate).outcome, RecallOutcome::Completed);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].frame, 0u);
  EXPECT_EQ(sink.frames[0].changes, (FrameChanges{{2, target[2]}}));
}

TEST(PlayRecall, ASlowSwitcherSkipsLateFramesButNeverTheLast) {
  const auto [current, target, plan] = box_1_slide();

  VirtualGate gate;
  const Clock::time_point start = gate.now();
  RecordingSink sink(current);
  const FrameSchedule schedule = make_schedule(1000, 30);
  // Every frame takes two and a half periods to send.
  const Clock::duration send_time = schedule.offset(5) / 2;
  std::vector<Clock::time_point> sent_at;
  sink.on_frame = [&] {
    // Noted before the clock moves, so sent_at holds when each send began.
    sent_at.push_back(gate.now());
    gate.advance(send_time);
  };
  const PlaybackReport report = play_recall(plan, 0, 30, sink.sink(), gate);

  EXPECT_EQ(report.outcome, RecallOutcome::Completed);
  EXPECT_GT(report.frames_skipped, 0u);
  EXPECT_EQ(report.frames_delivered, sink.frames.size());
  // Frame 0 is neither sent nor skipped, hence the extra one: sent and skipped together make 30 of
  // the 31 frames.
  EXPECT_EQ(report.frames_delivered + report.frames_skipped + 1, schedule.final_frame + 1)
      << "every frame but the empty frame 0 is either sent or skipped";
  ASSERT_FALSE(sink.frames.empty());
  EXPECT_EQ(sink.frames.back().frame, schedule.final_frame);
  EXPECT_EQ(sink.boxes, target);
  // Lateness does not push the timetable back: the last frame goes out within one send of its time
  // (sending all 30 frames in turn would have taken 75 periods).
  EXPECT_LE(sent_at.back(), start + schedule.offset(schedule.final_frame) + send_time);
}

TEST(PlayRecall, StopsAtOnceWhenTheGateSaysSo) {
  const Slide slide = box_1_slide();
  VirtualGate gate;
  gate.stop_at_wait = 10;
  RecordingSink sink(slide.current);
  const PlaybackReport report = play_recall(slide.plan, 0, 30, sink.sink(), gate);
  EXPECT_EQ(report.outcome, RecallOutcome::Superseded);
  // Ten waits pass, for frames 0 to 9. Frame 0 has nothing to send, which leaves nine, and the
  // eleventh wait stops playback before frame 10 is sent.
  EXPECT_EQ(sink.frames.size(), 9u);  // frames 1..9
  EXPECT_EQ(sink.frames.back().frame, 9u);
}

TEST(PlayRecall, AFrameThatCannotBeSentCancelsTheRecallWithItsReason) {
  const RecallPlan plan = box_1_slide().plan;
  VirtualGate gate;
  std::size_t calls = 0;
  const FrameSink failing = [&](std::size_t, bool, int, const FrameChanges&) -> Status {
    // The third send fails, so two frames count as delivered. The call count staying at 3 shows
    // that nothing is sent or retried after the failure.
    if (++calls == 3) return Error{"The ATEM connection was lost."};
    return success();
  };
  const PlaybackReport report = play_recall(plan, 0, 30, failing, gate);
  EXPECT_EQ(report.outcome, RecallOutcome::Cancelled);
  EXPECT_EQ(report.error, "The ATEM connection was lost.");
  EXPECT_EQ(calls, 3u);
  EXPECT_EQ(report.frames_delivered, 2u);
}

TEST(OutcomeNames, AreTheAnswerTexts) {
  EXPECT_EQ(outcome_name(RecallOutcome::Completed), "completed");
  EXPECT_EQ(outcome_name(RecallOutcome::Superseded), "superseded");
  EXPECT_EQ(outcome_name(RecallOutcome::Cancelled), "cancelled");
}

}  // namespace
}  // namespace orvanta::daemon::recall
