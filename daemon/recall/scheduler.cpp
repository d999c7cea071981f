/*
 * Turns a recall plan into timed frames and lets playbacks on different engines share one clock.
 * run_planned takes a ticket for the engine, waits its turn, makes the plan, joins the clock and
 * runs play_recall, which alternates between waiting at the gate and handing over a frame. There
 * the frame becomes a deposit, and whichever thread finds its tick complete calls the sinks of the
 * whole tick. One mutex guards the engine slots, the participants and the cancel epochs; functions
 * ending in _locked need it held, while plan making, sinks and settling run without it.
 */
#include "recall/scheduler.h"

#include <algorithm>
#include <cmath>

namespace orvanta::daemon::recall {

namespace {

// A box that differs in any way is listed whole, with its index; an empty list means the two
// layouts are equal.
FrameChanges changes_between(const SuperSourceBoxes& before, const SuperSourceBoxes& after) {
  FrameChanges changes;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (before[i] != after[i]) changes.push_back(BoxChange{static_cast<int>(i), after[i]});
  }
  return changes;
}

}  // namespace

std::string_view outcome_name(RecallOutcome outcome) {
  switch (outcome) {
    case RecallOutcome::Completed: return "completed";
    case RecallOutcome::Superseded: return "superseded";
    case RecallOutcome::Cancelled: return "cancelled";
  }
  return "cancelled";
}

FrameSchedule make_schedule(double total_ms, int frame_rate_hz) {
  FrameSchedule schedule;
  schedule.frame_rate_hz = std::clamp(frame_rate_hz, kMinFrameRateHz, kMaxFrameRateHz);
  // A NaN or infinite length counts as 0, which leaves a single final frame that shows the target
  // at once.
  schedule.total_ms = std::isfinite(total_ms) ? std::max(0.0, total_ms) : 0.0;
  // The tolerance keeps a move of exactly k frames from gaining a frame through rounding error.
  const double frames = schedule.total_ms * schedule.frame_rate_hz / 1000.0;
  // Rounding up puts the last frame on or after the end: at 30 Hz, 100 ms gives exactly 3, while
  // 110 ms gives 3.3 and so final frame 4.
  schedule.final_frame = static_cast<std::size_t>(std::max(0.0, std::ceil(frames - 1e-9)));
  return schedule;
}

// At 30 Hz frame 1 is due at 33,333,333 ns and frame 3 at exactly 100,000,000 ns, where adding up
// rounded periods would give 99,999,999.
Clock::duration FrameSchedule::offset(std::size_t frame) const {
  // Whole nanoseconds from the start for every frame, so no per-frame rounding accumulates.
  const auto nanos = static_cast<std::int64_t>(frame) * 1'000'000'000 / frame_rate_hz;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanos));
}

double FrameSchedule::elapsed_ms(std::size_t frame) const {
  // The final frame may fall later than the move's end, so it takes the total itself and the plan
  // gives exactly the target.
  if (frame >= final_frame) return total_ms;
  return std::min(static_cast<double>(frame) * 1000.0 / frame_rate_hz, total_ms);
}

PlaybackReport play_recall(const RecallPlan& plan, int engine, int frame_rate_hz, const FrameSink& sink,
                           FrameGate& gate) {
  const FrameSchedule schedule = make_schedule(plan.total_ms, frame_rate_hz);
  const Clock::time_point start = gate.start_time();
  // Holds what the sink last accepted, not what was last computed. Skipped frames leave it alone,
  // so their changes show up in the next comparison.
  SuperSourceBoxes sent = plan.start();
  PlaybackReport report;
  report.plan = plan;

  for (std::size_t frame = 0; frame <= schedule.final_frame; ++frame) {
    if (auto stop = gate.wait_until(start + schedule.offset(frame))) {
      report.outcome = *stop;
      return report;
    }
    const bool final = frame == schedule.final_frame;
    // At 30 Hz frame 3, due at 100 ms, is dropped once the clock has reached frame 4's time, about
    // 133.3 ms.
    if (!final && gate.now() >= start + schedule.offset(frame + 1)) {
      ++report.frames_skipped;
      continue;
    }
    const SuperSourceBoxes boxes = plan.sample(schedule.elapsed_ms(frame));
    const FrameChanges changes = changes_between(sent, boxes);
    // Nothing is handed over here; the next wait_until moves this recall on to a later tick, which
    // is what tells the others not to wait for it.
    if (changes.empty() && !final) continue;
    if (Status status = sink(frame, final, engine, changes); !status) {
      report.outcome = RecallOutcome::Cancelled;
      report.error = status.error();
      return report;
    }
    sent = boxes;
    ++report.frames_delivered;
  }
  // The gate is not asked again after the final frame, so a supersede or cancel arriving during
  // its delivery still ends as Completed here.
  report.outcome = RecallOutcome::Completed;
  return report;
}

// Ties playback to the coordinator: it keeps the ticket and epochs taken when the recall was asked
// for, and any later difference from the current ones means stop.
class RecallCoordinator::Gate final : public FrameGate {
 public:
  Gate(RecallCoordinator& owner, int engine, std::uint64_t ticket, std::uint64_t global_epoch,
       std::uint64_t engine_epoch, std::uint64_t participant, Clock::time_point start)
      : owner_(owner),
        engine_(engine),
        ticket_(ticket),
        global_epoch_(global_epoch),
        engine_epoch_(engine_epoch),
        participant_(participant),
        start_(start) {}

  Clock::time_point now() const override { return Clock::now(); }
  Clock::time_point start_time() override { return start_; }

  std::optional<RecallOutcome> wait_until(Clock::time_point deadline) override {
    std::unique_lock lock(owner_.mutex_);
    // Saying which tick this recall waits for lets the others' frames of earlier ticks leave.
    owner_.reach_tick_locked(participant_, deadline);
    owner_.changed_.notify_all();
    const auto stop = [&] { return owner_.stop_reason_locked(engine_, ticket_, global_epoch_, engine_epoch_); };
    owner_.changed_.wait_until(lock, deadline, [&] { return stop().has_value(); });
    // Asked again under the same lock, so a stop that arrives just as the deadline passes still
    // prevents the frame.
    return stop();
  }

 private:
  RecallCoordinator& owner_;
  int engine_;
  std::uint64_t ticket_;
  std::uint64_t global_epoch_;
  std::uint64_t engine_epoch_;
  std::uint64_t participant_;
  Clock::time_point start_;
};

// A joiner gets the first tick strictly after now, and its own rate is ignored. With the clock at
// 30 Hz and 40 ms old, 1.2 periods have passed, so it starts at tick 2, about 66.7 ms after the
// origin. Registering that tick at once makes the others hold tick 2 for it.
std::pair<Clock::time_point, int> RecallCoordinator::join_clock_locked(std::uint64_t id, int frame_rate_hz) {
  const Clock::time_point now = Clock::now();
  if (participants_.empty()) {
    clock_origin_ = now;
    clock_hz_ = std::clamp(frame_rate_hz, kMinFrameRateHz, kMaxFrameRateHz);
    participants_[id] = Participant{0, nullptr};
    return {now, clock_hz_};
  }
  using std::chrono::nanoseconds;
  const std::int64_t since = std::chrono::duration_cast<nanoseconds>(now - clock_origin_).count();
  const std::int64_t next = since * clock_hz_ / 1'000'000'000 + 1;
  const auto at = clock_origin_ + std::chrono::duration_cast<Clock::duration>(nanoseconds(next * 1'000'000'000 / clock_hz_));
  participants_[id] = Participant{next, nullptr};
  return {at, clock_hz_};
}

// Tick 2 at 30 Hz lies at 66,666,666 ns, which multiplies back to just under 2; adding half a tick
// before dividing gives 2, where plain truncation would give 1.
std::int64_t RecallCoordinator::tick_of_locked(Clock::time_point at) const {
  const std::int64_t since = std::chrono::duration_cast<std::chrono::nanoseconds>(at - clock_origin_).count();
  // Frame times are whole nanoseconds off the grid at most: the nearest tick is the frame's.
  return (since * clock_hz_ + 500'000'000) / 1'000'000'000;
}

void RecallCoordinator::reach_tick_locked(std::uint64_t id, Clock::time_point deadline) {
  Participant& p = participants_.at(id);
  p.tick = std::max(p.tick, tick_of_locked(deadline));
}

// The notification matters as much as the removal: this recall may have been the last one holding
// up a tick.
void RecallCoordinator::leave_clock(std::uint64_t id) {
  {
    std::lock_guard guard(mutex_);
    participants_.erase(id);
  }
  changed_.notify_all();
}

std::optional<std::int64_t> RecallCoordinator::ready_tick_locked() const {
  // A deposit that already has its answer no longer counts as waiting, even if its thread has not
  // woken to clear it.
  const auto waiting = [](const Participant& p) { return p.deposit && !p.deposit->result && !p.deposit->failure; };
  std::optional<std::int64_t> earliest;
  for (const auto& [id, p] : participants_)
    if (waiting(p) && (!earliest || p.tick < *earliest)) earliest = p.tick;
  if (!earliest) return std::nullopt;
  // A recall without an open deposit may still produce a frame for its current tick, so it blocks
  // that tick and later ones. One asleep until tick 5 does not block tick 4.
  for (const auto& [id, p] : participants_)
    if (!waiting(p) && p.tick <= *earliest) return std::nullopt;
  return earliest;
}

// Called with the lock held and returns with it held, but releases it while the sinks run. The
// deposits live on the stacks of threads blocked in send_on_tick, and stay valid because those
// threads cannot leave before a result or failure is stored.
void RecallCoordinator::send_batch(std::int64_t tick, std::unique_lock<std::mutex>& lock) {
  std::vector<Deposit*> batch;
  for (auto& [id, p] : participants_)
    if (p.deposit && !p.deposit->result && !p.deposit->failure && p.tick == tick) batch.push_back(p.deposit);
  // Set before unlocking, so that no other thread picks up the same unanswered deposits and sends
  // them twice.
  batch_under_way_ = true;
  lock.unlock();
  std::vector<std::optional<Status>> results(batch.size());
  std::vector<std::exception_ptr> failures(batch.size());
  {
    const std::function<void()> close = open_batch_ ? open_batch_() : std::function<void()>();
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const Deposit& d = *batch[i];
      try {
        results[i] = (*d.sink)(d.frame, d.final, d.engine, *d.changes);
      } catch (...) {
        // Kept per deposit, so one throwing sink neither stops the other frames nor surfaces in
        // another recall's thread.
        failures[i] = std::current_exception();
      }
    }
    // Closed before any result is published, so no recall goes on to its next frame or its settle
    // step while the batch is still open.
    if (close) close();
  }
  lock.lock();
  for (std::size_t i = 0; i < batch.size(); ++i) {
    batch[i]->result = std::move(results[i]);
    batch[i]->failure = failures[i];
  }
  batch_under_way_ = false;
  changed_.notify_all();
}

Status RecallCoordinator::send_on_tick(std::uint64_t id, Deposit& deposit) {
  std::unique_lock lock(mutex_);
  Participant& me = participants_.at(id);
  me.deposit = &deposit;
  changed_.notify_all();
  // Whichever recall finds the tick complete hands over the whole tick, its own frame among them.
  while (!deposit.result && !deposit.failure) {
    if (!batch_under_way_) {
      if (const auto tick = ready_tick_locked()) {
        send_batch(*tick, lock);
        // The batch just sent may have been an earlier tick than this recall's own, so the loop
        // checks its deposit again.
        continue;
      }
    }
    changed_.wait(lock);
  }
  // The deposit belongs to the caller and goes away after this call, so the pointer is cleared
  // before either way out.
  me.deposit = nullptr;
  if (deposit.failure) std::rethrow_exception(deposit.failure);
  return *deposit.result;
}

std::optional<RecallOutcome> RecallCoordinator::stop_reason_locked(int engine, std::uint64_t ticket,
                                                                   std::uint64_t global_epoch,
                                                                   std::uint64_t engine_epoch) const {
  const EngineSlot& slot = engines_.at(engine);
  // Cancel is tested before supersede, so a recall hit by both answers Cancelled. A recall started
  // after a cancel took the raised epoch and is unaffected.
  if (cancel_epoch_ != global_epoch || slot.cancel_epoch != engine_epoch) return RecallOutcome::Cancelled;
  if (slot.latest_ticket != ticket) return RecallOutcome::Superseded;
  return std::nullopt;
}

std::string RecallCoordinator::cancel_reason_locked(int engine, std::uint64_t global_epoch,
                                                    std::uint64_t engine_epoch) const {
  if (cancel_epoch_ != global_epoch) return cancel_reason_;
  const EngineSlot& slot = engines_.at(engine);
  return slot.cancel_epoch != engine_epoch ? slot.cancel_reason : std::string();
}

Result<PlaybackReport> RecallCoordinator::run_planned(int engine, const PlanMaker& make_plan, int frame_rate_hz,
                                                      const FrameSink& sink, const Settle& settle) {
  std::unique_lock lock(mutex_);
  EngineSlot& slot = engines_[engine];  // std::map keeps the reference valid while others are added
  // If ticket 1 is playing and 2 waits, the arrival of 3 stops both: 1 at its gate, and 2 without
  // ever playing.
  const std::uint64_t ticket = ++slot.latest_ticket;
  const std::uint64_t global_epoch = cancel_epoch_;
  const std::uint64_t engine_epoch = slot.cancel_epoch;
  changed_.notify_all();  // the recall playing here now sees it is superseded

  const auto stop = [&] { return stop_reason_locked(engine, ticket, global_epoch, engine_epoch); };
  ++slot.waiting;
  changed_.wait(lock, [&] { return !slot.playing || stop().has_value(); });
  --slot.waiting;
  // The wait can end with the engine free and this recall already outdated, so the stop reason is
  // checked before the engine is taken.
  if (auto reason = stop()) {
    const std::string cancel_reason =
        *reason == RecallOutcome::Cancelled ? cancel_reason_locked(engine, global_epoch, engine_epoch) : std::string();
    lock.unlock();
    Result<RecallPlan> plan = make_plan(PlanUse::Report);
    if (!plan) return Error{plan.error()};
    PlaybackReport report;
    report.outcome = *reason;
    report.cancel_reason = cancel_reason;
    report.plan = std::move(*plan);
    return report;
  }
  slot.playing = true;
  lock.unlock();

  // Frees the engine however playback ends, a throwing sink included.
  struct Release {
    RecallCoordinator& owner;
    EngineSlot& slot;
    ~Release() {
      {
        std::lock_guard guard(owner.mutex_);
        slot.playing = false;
      }
      owner.changed_.notify_all();
    }
  } release{*this, slot};

  Result<RecallPlan> plan = make_plan(PlanUse::Play);
  if (!plan) return Error{plan.error()};

  // Leaves the shared clock however playback ends, so that the others never wait for this one.
  struct Seat {
    RecallCoordinator& owner;
    std::uint64_t id;
    bool seated = true;
    void leave() {
      if (seated) owner.leave_clock(id);
      seated = false;
    }
    ~Seat() { leave(); }
  };
  std::uint64_t participant = 0;
  std::pair<Clock::time_point, int> joined;
  {
    std::lock_guard guard(mutex_);
    participant = ++next_participant_;
    joined = join_clock_locked(participant, frame_rate_hz);
  }
  Seat seat{*this, participant};
  const FrameSink on_clock = [&](std::size_t frame, bool final, int frame_engine, const FrameChanges& changes) {
    Deposit deposit;
    deposit.frame = frame;
    deposit.final = final;
    deposit.engine = frame_engine;
    deposit.changes = &changes;
    deposit.sink = &sink;
    return send_on_tick(participant, deposit);
  };
  Gate gate(*this, engine, ticket, global_epoch, engine_epoch, participant, joined.first);
  PlaybackReport report = play_recall(*plan, engine, joined.second, on_clock, gate);
  // Left before settling, which may block: a seated recall with no deposit would hold up every
  // later tick of the others.
  seat.leave();
  if (report.outcome == RecallOutcome::Completed && settle) {
    if (Status settled = settle(); !settled) {
      report.outcome = RecallOutcome::Cancelled;
      report.error = settled.error();
    }
  }
  // An empty error means the gate stopped the recall; a failed sink or settle has already given
  // its own sentence.
  if (report.outcome == RecallOutcome::Cancelled && report.error.empty()) {
    std::lock_guard guard(mutex_);
    report.cancel_reason = cancel_reason_locked(engine, global_epoch, engine_epoch);
  }
  return report;
}

PlaybackReport RecallCoordinator::run(int engine, const RecallPlan& plan, int frame_rate_hz, const FrameSink& sink) {
  Result<PlaybackReport> report =
      run_planned(
          engine, [&plan](PlanUse) -> Result<RecallPlan> { return plan; }, frame_rate_hz, sink);
  return *report;  // a ready plan cannot fail to be made
}

void RecallCoordinator::cancel(int engine, std::string reason) {
  {
    std::lock_guard guard(mutex_);
    // Creates the slot if the engine has had no recall yet; the raised epoch then simply becomes
    // the next recall's starting point.
    EngineSlot& slot = engines_[engine];
    ++slot.cancel_epoch;
    slot.cancel_reason = std::move(reason);
  }
  changed_.notify_all();
}

std::size_t RecallCoordinator::waiting(int engine) const {
  std::lock_guard guard(mutex_);
  const auto it = engines_.find(engine);
  return it == engines_.end() ? 0 : it->second.waiting;
}

void RecallCoordinator::cancel_all(std::string reason) {
  {
    std::lock_guard guard(mutex_);
    ++cancel_epoch_;
    cancel_reason_ = std::move(reason);
  }
  changed_.notify_all();
}

}  // namespace orvanta::daemon::recall
