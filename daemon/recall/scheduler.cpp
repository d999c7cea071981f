#include "recall/scheduler.h"

#include <algorithm>
#include <cmath>

namespace orvanta::daemon::recall {

namespace {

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
  schedule.total_ms = std::isfinite(total_ms) ? std::max(0.0, total_ms) : 0.0;
  // The tolerance keeps a move of exactly k frames from gaining a frame through rounding error.
  const double frames = schedule.total_ms * schedule.frame_rate_hz / 1000.0;
  schedule.final_frame = static_cast<std::size_t>(std::max(0.0, std::ceil(frames - 1e-9)));
  return schedule;
}

Clock::duration FrameSchedule::offset(std::size_t frame) const {
  // Whole nanoseconds from the start for every frame, so no per-frame rounding accumulates.
  const auto nanos = static_cast<std::int64_t>(frame) * 1'000'000'000 / frame_rate_hz;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanos));
}

double FrameSchedule::elapsed_ms(std::size_t frame) const {
  if (frame >= final_frame) return total_ms;
  return std::min(static_cast<double>(frame) * 1000.0 / frame_rate_hz, total_ms);
}

PlaybackReport play_recall(const RecallPlan& plan, int engine, int frame_rate_hz, const FrameSink& sink,
                           FrameGate& gate) {
  const FrameSchedule schedule = make_schedule(plan.total_ms, frame_rate_hz);
  const Clock::time_point start = gate.now();
  SuperSourceBoxes sent = plan.start();
  PlaybackReport report;
  report.plan = plan;

  for (std::size_t frame = 0; frame <= schedule.final_frame; ++frame) {
    if (auto stop = gate.wait_until(start + schedule.offset(frame))) {
      report.outcome = *stop;
      return report;
    }
    const bool final = frame == schedule.final_frame;
    if (!final && gate.now() >= start + schedule.offset(frame + 1)) {
      ++report.frames_skipped;
      continue;
    }
    const SuperSourceBoxes boxes = plan.sample(schedule.elapsed_ms(frame));
    const FrameChanges changes = changes_between(sent, boxes);
    if (changes.empty() && !final) continue;
    if (Status status = sink(frame, final, engine, changes); !status) {
      report.outcome = RecallOutcome::Cancelled;
      report.error = status.error();
      return report;
    }
    sent = boxes;
    ++report.frames_delivered;
  }
  report.outcome = RecallOutcome::Completed;
  return report;
}

class RecallCoordinator::Gate final : public FrameGate {
 public:
  Gate(RecallCoordinator& owner, int engine, std::uint64_t ticket, std::uint64_t global_epoch,
       std::uint64_t engine_epoch)
      : owner_(owner), engine_(engine), ticket_(ticket), global_epoch_(global_epoch), engine_epoch_(engine_epoch) {}

  Clock::time_point now() const override { return Clock::now(); }

  std::optional<RecallOutcome> wait_until(Clock::time_point deadline) override {
    std::unique_lock lock(owner_.mutex_);
    const auto stop = [&] { return owner_.stop_reason_locked(engine_, ticket_, global_epoch_, engine_epoch_); };
    owner_.changed_.wait_until(lock, deadline, [&] { return stop().has_value(); });
    return stop();
  }

 private:
  RecallCoordinator& owner_;
  int engine_;
  std::uint64_t ticket_;
  std::uint64_t global_epoch_;
  std::uint64_t engine_epoch_;
};

std::optional<RecallOutcome> RecallCoordinator::stop_reason_locked(int engine, std::uint64_t ticket,
                                                                   std::uint64_t global_epoch,
                                                                   std::uint64_t engine_epoch) const {
  const EngineSlot& slot = engines_.at(engine);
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
                                                      const FrameSink& sink) {
  std::unique_lock lock(mutex_);
  EngineSlot& slot = engines_[engine];  // std::map keeps the reference valid while others are added
  const std::uint64_t ticket = ++slot.latest_ticket;
  const std::uint64_t global_epoch = cancel_epoch_;
  const std::uint64_t engine_epoch = slot.cancel_epoch;
  changed_.notify_all();  // the recall playing here now sees it is superseded

  const auto stop = [&] { return stop_reason_locked(engine, ticket, global_epoch, engine_epoch); };
  ++slot.waiting;
  changed_.wait(lock, [&] { return !slot.playing || stop().has_value(); });
  --slot.waiting;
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
  Gate gate(*this, engine, ticket, global_epoch, engine_epoch);
  PlaybackReport report = play_recall(*plan, engine, frame_rate_hz, sink, gate);
  if (report.outcome == RecallOutcome::Cancelled && report.error.empty()) {
    std::lock_guard guard(mutex_);
    report.cancel_reason = cancel_reason_locked(engine, global_epoch, engine_epoch);
  }
  return report;
}

PlaybackReport RecallCoordinator::run(int engine, const RecallPlan& plan, int frame_rate_hz, const FrameSink& sink) {
  Result<PlaybackReport> report =
      run_planned(engine, [&plan](PlanUse) -> Result<RecallPlan> { return plan; }, frame_rate_hz, sink);
  return *report;  // a ready plan cannot fail to be made
}

void RecallCoordinator::cancel(int engine, std::string reason) {
  {
    std::lock_guard guard(mutex_);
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
