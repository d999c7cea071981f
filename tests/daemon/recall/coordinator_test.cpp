// The coordinator on the real monotonic clock, with recalls started and stopped from other threads.
#include "recall/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

#include "recall_fixtures.h"

namespace orvanta::daemon::recall {
namespace {

using namespace motion;

// Boxes 0 to 3 get sources 1 to 4 and only box 0 is on. Both the plans made by slide() and the
// Switchboard start from these boxes, so the first change a plan sends fits what the board already
// holds.
SuperSourceBoxes one_box_on() {
  SuperSourceBoxes boxes;
  for (int i = 0; i < 4; ++i) boxes[i].source = i + 1;
  boxes[0].enabled = true;
  return boxes;
}

// Start and target differ only in the x of box 0, so that box is the only one with anything to
// send. The start is fixed here and not read from a board; a recall that must continue from the
// present picture plans inside run_planned instead.
RecallPlan slide(double duration_ms, int to_x) {
  SuperSourceBoxes target = one_box_on();
  target[0].x = to_x;
  return plan_recall(one_box_on(), target, fixtures::linear_motion(duration_ms));
}

// Thread-safe recorder of what reached the "switcher".
class Switchboard {
 public:
  // The returned sink keeps a pointer to this board, so the board must outlive every recall that
  // plays into it. on_frame is copied into the sink, but whatever that callback captured by
  // reference must live as long too.
  FrameSink sink(std::function<void(std::size_t)> on_frame = {}) {
    return [this, on_frame](std::size_t frame, bool, int engine, const FrameChanges& changes) -> Status {
      {
        // The lock ends with this inner block, before on_frame runs. A callback may therefore
        // block for long, or call boxes() itself, without holding up or deadlocking other users of
        // the board.
        std::lock_guard guard(mutex_);
        // A change replaces the whole state of its box, and boxes not named in the frame keep what
        // they had. The map thus adds up to the picture after the latest frame.
        for (const auto& change : changes) boxes_[engine][change.box_id] = change.state;
        frames_[engine].push_back({Clock::now(), frame});
      }
      if (on_frame) on_frame(frame);
      return success();
    };
  }
  SuperSourceBoxes boxes(int engine) {
    std::lock_guard guard(mutex_);
    // An engine without an entry gets the starting boxes, while an existing entry is left as it
    // is. The result is copied while the lock is held, so the caller can read it as frames go on
    // arriving.
    return boxes_.try_emplace(engine, one_box_on()).first->second;
  }
  std::vector<std::pair<Clock::time_point, std::size_t>> frames(int engine) {
    std::lock_guard guard(mutex_);
    return frames_[engine];
  }

 private:
  std::mutex mutex_;
  // Guarded by mutex_, as is frames_, since sinks write on the threads that play and tests read
  // from their own.
  std::map<int, SuperSourceBoxes> boxes_{{0, one_box_on()}, {1, one_box_on()}};
  std::map<int, std::vector<std::pair<Clock::time_point, std::size_t>>> frames_;
};

TEST(RecallCoordinator, PlaysARecallToTheEndOnTheClock) {
  RecallCoordinator coordinator;
  Switchboard board;
  const RecallPlan plan = slide(200, 1200);
  // Read before run() is called, so it is no later than the recall's own start. Time measured from
  // here can only be too long, which keeps the check that no frame is early from failing by
  // chance.
  const Clock::time_point before = Clock::now();
  const PlaybackReport report = coordinator.run(0, plan, 60, board.sink());
  EXPECT_EQ(report.outcome, RecallOutcome::Completed);
  EXPECT_EQ(board.boxes(0), plan.target());
  const auto frames = board.frames(0);
  ASSERT_FALSE(frames.empty());
  const FrameSchedule schedule = make_schedule(plan.total_ms, 60);
  // Frames in the middle may be skipped, but the last one delivered has to be the schedule's final
  // frame, because that is the one that leaves the board on the target.
  EXPECT_EQ(frames.back().second, schedule.final_frame);
  // Every frame but 0 is delivered or skipped; frame 0 changes nothing, so it is not delivered, but
  // on a busy machine it may be a whole period late and then counts as skipped.
  const std::size_t accounted = report.frames_delivered + report.frames_skipped;
  // With a final frame of 12, for example, the sum may be 12, or 13 when frame 0 was late and
  // counted as skipped.
  EXPECT_TRUE(accounted == schedule.final_frame || accounted == schedule.final_frame + 1)
      << report.frames_delivered << " delivered, " << report.frames_skipped << " skipped of " << schedule.final_frame;
  // No frame goes out before its time.
  for (const auto& [at, frame] : frames) EXPECT_GE(at - before, schedule.offset(frame)) << "frame " << frame;
}

TEST(RecallCoordinator, ANewerRecallOnTheSameEngineSupersedesTheOlder) {
  RecallCoordinator coordinator;
  Switchboard board;
  std::promise<void> first_frame;
  // Atomic because the older recall counts up while the newer one's planning callback reads it.
  std::atomic<std::size_t> older_frames{0};

  auto older = std::async(std::launch::async, [&] {
    return coordinator.run(0, slide(60'000, 4000), 30, board.sink([&](std::size_t) {
      // Only the first frame may fulfil the promise, as a second set_value() would throw out of
      // the sink.
      if (++older_frames == 1) first_frame.set_value();
    }));
  });
  // Without this wait the newer recall could reach the engine first, and the older would then
  // supersede it.
  first_frame.get_future().wait();

  // Both are written inside the planning callback and read only after newer.get() has returned, so
  // they need no lock.
  std::size_t older_frames_when_planned = 0;
  SuperSourceBoxes planned_from;
  auto newer = std::async(std::launch::async, [&] {
    return coordinator.run_planned(
        0,
        [&](RecallCoordinator::PlanUse use) -> Result<RecallPlan> {
          EXPECT_EQ(use, RecallCoordinator::PlanUse::Play);
          // Taken at the moment of planning and compared with the final count below. An equal
          // count proves that the older recall had stopped sending before the newer read its
          // starting point.
          older_frames_when_planned = older_frames.load();
          planned_from = board.boxes(0);
          SuperSourceBoxes target = planned_from;
          target[0].x = -500;
          MotionSettings motion;
          motion.master_duration_ms = 100;
          // Each box's own duration is shortened as well, since a move lasts until the latest box
          // window ends and one longer box would stretch it past 100 ms.
          for (auto& b : motion.boxes) b.duration_ms = 100;
          return plan_recall(planned_from, target, motion);
        },
        60, board.sink());
  });

  // The older recall is planned for 60 seconds, so this returns soon only because it was
  // superseded.
  EXPECT_EQ(older.get().outcome, RecallOutcome::Superseded);
  const Result<PlaybackReport> report = newer.get();
  ASSERT_TRUE(report.ok()) << report.error();
  EXPECT_EQ(report->outcome, RecallOutcome::Completed);
  EXPECT_EQ(older_frames.load(), older_frames_when_planned) << "the older recall sent frames after the newer planned";
  // The older recall moves 4000 in 60 seconds, which at 30 Hz is about 2.2 a frame. One delivered
  // frame is therefore enough to take x off 0.
  EXPECT_NE(planned_from[0].x, 0) << "the newer recall should start where the older left the box";
  EXPECT_EQ(board.boxes(0)[0].x, -500);
}

TEST(RecallCoordinator, ARecallWaitingForTheEngineCanBeSupersededWithoutPlaying) {
  RecallCoordinator coordinator;
  Switchboard board;
  std::promise<void> inside_sink;
  std::promise<void> release_sink;
  std::shared_future<void> released = release_sink.get_future().share();
  // Lets the first frame block and every later call pass, and keeps inside_sink from being
  // fulfilled twice.
  std::atomic<bool> blocked_once{false};

  // The oldest recall hangs inside its first frame, as a slow switcher would.
  auto oldest = std::async(std::launch::async, [&] {
    return coordinator.run(0, slide(60'000, 4000), 30, board.sink([&](std::size_t) {
      if (!blocked_once.exchange(true)) {
        inside_sink.set_value();
        released.wait();
      }
    }));
  });
  inside_sink.get_future().wait();

  std::atomic<bool> middle_planned_to_play{false};
  // Counts every call of the planner, whatever the use, while the flag above records only a call
  // made in order to play.
  std::atomic<int> middle_plans{0};
  auto middle = std::async(std::launch::async, [&] {
    return coordinator.run_planned(
        0,
        [&](RecallCoordinator::PlanUse use) -> Result<RecallPlan> {
          ++middle_plans;
          if (use == RecallCoordinator::PlanUse::Play) middle_planned_to_play = true;
          return slide(10, 10);
        },
        30, board.sink());
  });
  while (coordinator.waiting(0) == 0) std::this_thread::yield();

  // Started only once waiting(0) has shown the middle recall in the queue. Started earlier, this
  // one might queue first and be superseded by the middle one.
  auto newest = std::async(std::launch::async, [&] { return coordinator.run(0, slide(50, 700), 60, board.sink()); });
  // The oldest recall still holds the engine inside its sink here. The middle one must therefore
  // return without ever getting the engine, or this line would wait forever.
  const Result<PlaybackReport> middle_report = middle.get();
  ASSERT_TRUE(middle_report.ok());
  EXPECT_EQ(middle_report->outcome, RecallOutcome::Superseded);
  // Planned once, only for its answer.
  EXPECT_FALSE(middle_planned_to_play);
  EXPECT_EQ(middle_plans, 1);
  // Although it never played, the report carries the plan made for it, with the target x of 10.
  EXPECT_EQ(middle_report->plan.target()[0].x, 10);

  // Must come before oldest.get(), as the oldest recall cannot return until its sink does, and the
  // newest cannot play until the engine is free.
  release_sink.set_value();
  EXPECT_EQ(oldest.get().outcome, RecallOutcome::Superseded);
  EXPECT_EQ(newest.get().outcome, RecallOutcome::Completed);
  EXPECT_EQ(board.boxes(0)[0].x, 700);
}

TEST(RecallCoordinator, EnginesPlayIndependently) {
  RecallCoordinator coordinator;
  Switchboard board;
  // Engines are numbered from 0, so the second one is engine 1. The longer recall is launched
  // first, and neither launch may supersede the other.
  auto long_on_two =
      std::async(std::launch::async, [&] { return coordinator.run(1, slide(400, 900), 60, board.sink()); });
  auto short_on_one =
      std::async(std::launch::async, [&] { return coordinator.run(0, slide(50, 300), 60, board.sink()); });
  EXPECT_EQ(short_on_one.get().outcome, RecallOutcome::Completed);
  EXPECT_EQ(long_on_two.get().outcome, RecallOutcome::Completed);
  // Different targets, 300 and 900, show that each engine's frames reached its own boxes.
  EXPECT_EQ(board.boxes(0)[0].x, 300);
  EXPECT_EQ(board.boxes(1)[0].x, 900);
}

// Records what each tick's batch held: the engines whose frames were handed over inside it.
class BatchLog {
 public:
  // Calling the opener starts a batch and returns the function that ends it. Both hold a pointer
  // to this log, so the log has to outlive the coordinator that uses them.
  RecallCoordinator::BatchOpener opener() {
    return [this]() -> std::function<void()> {
      {
        std::lock_guard guard(mutex_);
        // Still true here would mean that the previous batch's closing function has not run yet.
        EXPECT_FALSE(open_) << "batches never overlap";
        open_ = true;
        // The entry is made on opening, with its time and no engines, and the sink fills it in. A
        // batch that carries no frame stays in the list and counts towards its size.
        batches_.push_back({Clock::now(), {}});
      }
      return [this] {
        std::lock_guard guard(mutex_);
        open_ = false;
      };
    };
  }
  FrameSink sink(Switchboard& board) {
    FrameSink inner = board.sink();
    return [this, inner](std::size_t frame, bool final, int engine, const FrameChanges& changes) -> Status {
      {
        std::lock_guard guard(mutex_);
        EXPECT_TRUE(open_) << "a frame was handed over outside a batch";
        // A failed EXPECT_TRUE does not stop the function, so the test for an empty list keeps
        // back() valid when a frame comes before the first batch. The lock is let go before the
        // board's sink runs, so the two mutexes are never held together.
        if (!batches_.empty()) batches_.back().engines.push_back(engine);
      }
      return inner(frame, final, engine, changes);
    };
  }
  struct Batch {
    Clock::time_point at;
    std::vector<int> engines;
  };
  std::vector<Batch> batches() {
    std::lock_guard guard(mutex_);
    return batches_;
  }

 private:
  std::mutex mutex_;
  bool open_ = false;
  std::vector<Batch> batches_;
};

TEST(RecallCoordinator, RecallsOnBothEnginesShareTheClockAndEachTicksBatch) {
  BatchLog log;
  // Declared after the log, and so destroyed before it, which keeps the opener's pointer valid for
  // the coordinator's whole life.
  RecallCoordinator coordinator(log.opener());
  Switchboard board;
  std::promise<void> first_frame;
  std::atomic<bool> seen{false};
  const FrameSink first_sink = log.sink(board);
  const FrameSink counting = [&](std::size_t frame, bool final, int engine, const FrameChanges& changes) {
    Status sent = first_sink(frame, final, engine, changes);
    // Signals after the frame has been handed on, so the waiting thread starts the second recall
    // with the first already inside a batch or past it.
    if (!seen.exchange(true)) first_frame.set_value();
    return sent;
  };
  // At 30 Hz the first delivered frame comes about 33 ms in. That leaves some 367 ms of this move,
  // enough for the 300 ms move to run beside it.
  const RecallPlan plan = slide(400, 900);
  auto on_one = std::async(std::launch::async, [&] { return coordinator.run(0, plan, 30, counting); });
  first_frame.get_future().wait();
  // Started once the first is under way, at another rate: it joins the running clock.
  auto on_two = std::async(std::launch::async, [&] { return coordinator.run(1, slide(300, 700), 60, log.sink(board)); });
  EXPECT_EQ(on_one.get().outcome, RecallOutcome::Completed);
  EXPECT_EQ(on_two.get().outcome, RecallOutcome::Completed);
  EXPECT_EQ(board.boxes(0)[0].x, 900);
  EXPECT_EQ(board.boxes(1)[0].x, 700);

  const auto batches = log.batches();
  ASSERT_FALSE(batches.empty());
  // Counts batches that hold the engine at least once, not the frames themselves.
  const auto with = [&](int engine) {
    return std::count_if(batches.begin(), batches.end(), [&](const BatchLog::Batch& b) {
      return std::find(b.engines.begin(), b.engines.end(), engine) != b.engines.end();
    });
  };
  const auto both = std::count_if(batches.begin(), batches.end(), [](const BatchLog::Batch& b) { return b.engines.size() == 2; });
  // The second recall's frames all fall on ticks of the first while it plays: a 300 ms move at the
  // clock's 30 Hz is about 9 frames, every one beside a frame of the 400 ms move but for the ticks
  // one of them skipped on a busy machine, or had nothing to change.
  EXPECT_GE(with(1), 5);
  // At its own 60 Hz the 300 ms move would need about 18 frames, well above this limit.
  EXPECT_LE(with(1), 10) << "the second recall plays at the running clock's 30 Hz, not its own 60 Hz";
  EXPECT_GE(both, with(1) - 2) << "frames of the two engines due at one tick leave in one batch";
  // Batches leave only on the first recall's 30 Hz ticks: never more of them than the ticks their
  // span holds. (A busy machine may wake a tick late or skip it, which only makes fewer; a second
  // clock at 60 Hz would add one between every two.)
  const auto period = std::chrono::duration<double>(1.0 / 30);
  // Dividing one duration by another gives a plain number of periods. Twelve batches on successive
  // ticks span 11 periods, so the limit is 13; with a 60 Hz clock the same span would hold about
  // 23.
  const double span = std::chrono::duration<double>(batches.back().at - batches.front().at) / period;
  EXPECT_LE(static_cast<double>(batches.size()), span + 2) << "batches left between the clock's ticks";
}

TEST(RecallCoordinator, CancelAllStopsEveryRecallUnderWay) {
  RecallCoordinator coordinator;
  Switchboard board;
  std::atomic<int> started{0};
  std::promise<void> both_started;
  // Makes a callback that counts engines and not frames: the exchange lets only an engine's first
  // frame reach ++started, so the promise is fulfilled once, by the second engine. The flag is
  // held by reference and must outlive the recall.
  const auto count_first = [&](std::atomic<bool>& seen) {
    return [&](std::size_t) {
      if (!seen.exchange(true) && ++started == 2) both_started.set_value();
    };
  };
  std::atomic<bool> seen0{false};
  std::atomic<bool> seen1{false};
  auto on_one = std::async(std::launch::async,
                           [&] { return coordinator.run(0, slide(60'000, 4000), 30, board.sink(count_first(seen0))); });
  auto on_two = std::async(std::launch::async,
                           [&] { return coordinator.run(1, slide(60'000, 4000), 30, board.sink(count_first(seen1))); });
  both_started.get_future().wait();
  // Both recalls have delivered a frame by now, so neither can be missed for not having started.
  coordinator.cancel_all("The target changed.");
  const PlaybackReport one = on_one.get();
  const PlaybackReport two = on_two.get();
  EXPECT_EQ(one.outcome, RecallOutcome::Cancelled);
  EXPECT_EQ(two.outcome, RecallOutcome::Cancelled);
  EXPECT_EQ(one.cancel_reason, "The target changed.");
  EXPECT_EQ(two.cancel_reason, "The target changed.");
  // A cancel is not an error: its text goes into cancel_reason and error stays empty.
  EXPECT_TRUE(one.error.empty());
  // The box stays where the last frame left it; cancelling does not jump to the target.
  EXPECT_NE(board.boxes(0)[0].x, 4000);

  // A recall asked for after the cancel plays normally.
  EXPECT_EQ(coordinator.run(0, slide(30, 123), 60, board.sink()).outcome, RecallOutcome::Completed);
  EXPECT_EQ(board.boxes(0)[0].x, 123);
}

TEST(RecallCoordinator, CancellingOneEngineLeavesTheOtherPlaying) {
  RecallCoordinator coordinator;
  Switchboard board;
  std::promise<void> first_frame;
  std::atomic<bool> seen{false};
  auto doomed = std::async(std::launch::async, [&] {
    return coordinator.run(1, slide(60'000, 4000), 30, board.sink([&](std::size_t) {
      if (!seen.exchange(true)) first_frame.set_value();
    }));
  });
  auto survivor = std::async(std::launch::async, [&] { return coordinator.run(0, slide(300, 600), 60, board.sink()); });
  first_frame.get_future().wait();
  // Sent only after engine 1 has delivered a frame, so there is a recall under way to cancel.
  coordinator.cancel(1, "Engine 2 went away.");
  const PlaybackReport cancelled = doomed.get();
  EXPECT_EQ(cancelled.outcome, RecallOutcome::Cancelled);
  EXPECT_EQ(cancelled.cancel_reason, "Engine 2 went away.");
  const PlaybackReport completed = survivor.get();
  EXPECT_EQ(completed.outcome, RecallOutcome::Completed);
  // An empty reason shows that the text belongs to the cancelled recall and does not spill over to
  // the other engine.
  EXPECT_TRUE(completed.cancel_reason.empty());
  EXPECT_EQ(board.boxes(0)[0].x, 600);
}

TEST(RecallCoordinator, FailuresFreeTheEngine) {
  RecallCoordinator coordinator;
  Switchboard board;
  // A planner that fails gives the caller its own error text as the result, unchanged, and no
  // report.
  const Result<PlaybackReport> unplanned = coordinator.run_planned(
      0, [](RecallCoordinator::PlanUse) -> Result<RecallPlan> { return Error{"SuperSource 1 state is unavailable"}; }, 30,
      board.sink());
  ASSERT_FALSE(unplanned.ok());
  EXPECT_EQ(unplanned.error(), "SuperSource 1 state is unavailable");

  const FrameSink throwing = [](std::size_t, bool, int, const FrameChanges&) -> Status { throw std::runtime_error("boom"); };
  // An exception from the sink comes out of run() on the caller's side, so callers must expect it
  // beside the ordinary outcomes.
  EXPECT_THROW(coordinator.run(0, slide(100, 50), 30, throwing), std::runtime_error);

  // Uses the same engine as both failures. Had either left it taken, this recall would wait
  // instead of completing.
  EXPECT_EQ(coordinator.run(0, slide(30, 77), 60, board.sink()).outcome, RecallOutcome::Completed);
  EXPECT_EQ(board.boxes(0)[0].x, 77);
}

}  // namespace
}  // namespace orvanta::daemon::recall
