#pragma once
// Plays a recall plan frame by frame on the monotonic clock, and keeps one recall per SuperSource
// engine at a time.
//
// Frame k is due at start + k/frameRateHz (computed from the start each time, so waits never add
// up to drift) and shows the plan at min(k/frameRateHz, total). The last frame lands on or just
// after the end of the move and shows exactly the target. Each frame hands the sink only the boxes
// that differ from what the previous delivered frame sent (the first frame compares with the plan's
// start); a frame with no changes is not delivered, except the final one, which always is (its list
// may be empty). A frame that is already a whole period late when its turn comes is skipped -
// its changes travel with the next frame - so a slow switcher never stretches the move; the final
// frame is never skipped.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "recall/planner.h"
#include "switcher/switcher.h"

namespace orvanta::daemon::recall {

using Clock = std::chrono::steady_clock;

enum class RecallOutcome {
  Completed,   // "completed": the final frame was delivered
  Superseded,  // "superseded": a newer recall on the same engine took over
  Cancelled,   // "cancelled": the target changed, the connection went, or a frame could not be sent
};

std::string_view outcome_name(RecallOutcome outcome);

inline constexpr int kMinFrameRateHz = 1;
inline constexpr int kMaxFrameRateHz = 60;

// Receives one frame: its index, whether it is the last of the move, the engine, and the boxes that
// changed. A failure stops the recall as cancelled, with the failure's sentence in the report.
using FrameSink =
    std::function<Status(std::size_t frame_index, bool final, int engine, const FrameChanges& changes)>;

// The timetable of a plan at a frame rate (clamped to 1..60).
struct FrameSchedule {
  int frame_rate_hz = 30;
  double total_ms = 0;
  std::size_t final_frame = 0;  // frames are 0..final_frame

  Clock::duration offset(std::size_t frame) const;  // frame/Hz after the start
  double elapsed_ms(std::size_t frame) const;       // the plan time the frame shows
};

FrameSchedule make_schedule(double total_ms, int frame_rate_hz);

struct PlaybackReport {
  RecallOutcome outcome = RecallOutcome::Completed;
  RecallPlan plan;  // the plan played, or the one a recall that gave way before starting would have played
  std::size_t frames_delivered = 0;
  std::size_t frames_skipped = 0;
  std::string error;          // the sink's sentence when a frame could not be sent
  std::string cancel_reason;  // why a cancelled recall was stopped from outside, when the canceller said
};

// How playback waits and learns that it must stop. The coordinator's gate wakes at once on a
// supersede or cancel; tests may drive playback with their own.
class FrameGate {
 public:
  virtual ~FrameGate() = default;
  virtual Clock::time_point now() const = 0;
  // When frame 0 is due: now, unless the gate keeps playback on a clock of its own.
  virtual Clock::time_point start_time() { return now(); }
  // Waits until the deadline unless told to stop first; the reason to stop, if any.
  virtual std::optional<RecallOutcome> wait_until(Clock::time_point deadline) = 0;
};

// Plays the whole plan on the calling thread and answers when it ends or is stopped.
PlaybackReport play_recall(const RecallPlan& plan, int engine, int frame_rate_hz, const FrameSink& sink,
                           FrameGate& gate);

// Thread-safe. A recall started on an engine supersedes the one playing or waiting there: the older
// answers "superseded" within moments, and the newer starts its frames only once the older has
// stopped sending. Recalls on different engines play side by side.
//
// All recalls of one coordinator (one switcher) share a frame clock: the first to play sets it going
// at its rate, and a recall that starts while others play joins at the clock's next frame, at the
// clock's rate. The frames of every recall due at one tick are handed over together, inside one
// batch, so that the switcher can send them as one packet; a recall that has nothing to send at a
// tick holds the others up only until it has said so.
class RecallCoordinator {
 public:
  // Opens the batch of one tick's frames and gives what closes it (sending what the batch holds).
  using BatchOpener = std::function<std::function<void()>()>;

  explicit RecallCoordinator(BatchOpener open_batch = {}) : open_batch_(std::move(open_batch)) {}
  RecallCoordinator(const RecallCoordinator&) = delete;
  RecallCoordinator& operator=(const RecallCoordinator&) = delete;

  // Blocks until the recall ends.
  PlaybackReport run(int engine, const RecallPlan& plan, int frame_rate_hz, const FrameSink& sink);

  // What a plan is made for: to be played, or only to be reported by a recall that gave way while
  // it waited for the engine.
  enum class PlanUse { Play,
                       Report };
  using PlanMaker = std::function<Result<RecallPlan>(PlanUse use)>;

  // Runs after the final frame was handed over, while the recall still holds its engine: for
  // example, waiting until the switcher has confirmed it. A failure cancels the recall with its
  // sentence.
  using Settle = std::function<Status()>;

  // As run, but the plan is made once, when the recall's wait ends: once the engine is free, so it
  // starts from the boxes the superseded recall left behind, or as it gives way. A planning failure
  // is returned as it is, and nothing is played.
  Result<PlaybackReport> run_planned(int engine, const PlanMaker& make_plan, int frame_rate_hz,
                                     const FrameSink& sink, const Settle& settle = {});

  // Stops every recall playing or waiting on the engine / on all engines, which answer "cancelled"
  // with `reason` as their report's cancel_reason.
  void cancel(int engine, std::string reason = {});
  void cancel_all(std::string reason = {});

  // Recalls on the engine that are waiting for an older one to stop sending.
  std::size_t waiting(int engine) const;

 private:
  struct EngineSlot {
    std::uint64_t latest_ticket = 0;  // the newest recall asked for on this engine
    std::uint64_t cancel_epoch = 0;   // raised by cancel(engine)
    std::string cancel_reason;        // given with the latest cancel(engine)
    std::size_t waiting = 0;
    bool playing = false;
  };
  class Gate;
  friend class Gate;

  // One recall's frame, waiting to leave with the others due at the same tick.
  struct Deposit {
    std::size_t frame = 0;
    bool final = false;
    int engine = 0;
    const FrameChanges* changes = nullptr;
    const FrameSink* sink = nullptr;
    std::optional<Status> result;
    std::exception_ptr failure;
  };
  // A recall playing on the shared clock: the tick it has reached, and its frame for that tick.
  struct Participant {
    std::int64_t tick = 0;
    Deposit* deposit = nullptr;
  };

  // Joins the shared clock (starting it when nobody plays) and gives frame 0's time and the rate.
  std::pair<Clock::time_point, int> join_clock_locked(std::uint64_t id, int frame_rate_hz);
  std::int64_t tick_of_locked(Clock::time_point at) const;
  void reach_tick_locked(std::uint64_t id, Clock::time_point deadline);
  void leave_clock(std::uint64_t id);
  Status send_on_tick(std::uint64_t id, Deposit& deposit);
  // The earliest tick whose frames may leave now: every other recall has given its frame for it or
  // moved past it.
  std::optional<std::int64_t> ready_tick_locked() const;
  void send_batch(std::int64_t tick, std::unique_lock<std::mutex>& lock);

  std::optional<RecallOutcome> stop_reason_locked(int engine, std::uint64_t ticket, std::uint64_t global_epoch,
                                                  std::uint64_t engine_epoch) const;
  // The reason of the cancel that ended a recall started at these epochs.
  std::string cancel_reason_locked(int engine, std::uint64_t global_epoch, std::uint64_t engine_epoch) const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, EngineSlot> engines_;
  std::uint64_t cancel_epoch_ = 0;  // raised by cancel_all()
  std::string cancel_reason_;       // given with the latest cancel_all()

  const BatchOpener open_batch_;
  std::map<std::uint64_t, Participant> participants_;
  std::uint64_t next_participant_ = 0;
  Clock::time_point clock_origin_{};
  int clock_hz_ = 0;
  bool batch_under_way_ = false;  // one tick's frames are being handed over, outside the lock
};

}  // namespace orvanta::daemon::recall
