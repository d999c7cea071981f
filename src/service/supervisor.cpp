// The supervisor thread: cuts off a service that never becomes ready and recovers one that stopped.
// When to attempt a recovery is RecoveryPolicy's; this thread waits on the status and starts the restarts.
#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include "logging/log.h"
#include "service/daemon_state.h"
#include "service/recovery_policy.h"

namespace orvanta::service {

using logging::Level;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kNotStartedInTime = "Orvanta's background service did not start in time.";

// Runs as a loop of passes on one thread. Each pass looks at the status under its lock and hands
// that lock to the handler for Starting or Stopped, so no change slips in between the check and
// the wait. Only this thread uses policy_, which therefore needs no lock.
class Supervisor {
 public:
  // The initialisers rely on the members' declaration order: state_ and timings_ must come before
  // seen_manual_ and policy_. Starting from the present count keeps earlier manual restarts from
  // looking new.
  explicit Supervisor(const AppHandle& app)
      : app_(app),
        state_(daemon_state(app)),
        timings_(app.timings()),
        seen_manual_(state_.manual_restarts),
        policy_(timings_.recovery_delays, timings_.recovery_window) {}

  void run() {
    while (pass()) {
    }
  }

 private:
  using StatusGuard = MutexGuard<DaemonStatus>;

  // False ends the thread.
  bool stopped_by(const std::string& error) {
    logging::log(Level::Error, "daemon", "Supervisor stopped: " + error);
    return false;
  }

  bool pass() {
    auto guard = state_.status.lock();
    if (!guard) return stopped_by(guard.error());
    if (state_.quitting) return false;
    const std::uint64_t snapshot = state_.manual_restarts;
    // A manual restart since the last pass wipes the attempt history, so recovery gets its full
    // number of attempts again.
    if (snapshot != seen_manual_) {
      policy_.start_afresh();
      seen_manual_ = snapshot;
    }
    // During a restart, Starting is left to that restart's own wait_for_daemon; this pass then
    // just waits for the next change.
    if ((*guard)->is(DaemonStatus::Kind::Starting) && !state_.restarting) return watch_start_up(std::move(*guard));
    if ((*guard)->is(DaemonStatus::Kind::Stopped)) return recover(std::move(*guard), snapshot);
    // Needs no condition: a wake-up without cause only leads to another pass. Waiting on the raw
    // lock reports no poisoning, hence the check after it.
    state_.status_changed.wait(guard->raw());
    return !state_.status.is_poisoned() || stopped_by(kPoisonedLock);
  }

  bool watch_start_up(StatusGuard guard) {
    {
      // The status lock ends with this scope, before restart_lock is tried. A restart takes
      // restart_lock first and `status` within it, and set_daemon_status below is also called
      // without the status lock.
      StatusGuard held = std::move(guard);
      auto waited = state_.status.wait_until(held, state_.status_changed, Clock::now() + timings_.readiness_wait,
                                             [&](const DaemonStatus& s) {
                                               return !s.is(DaemonStatus::Kind::Starting) || state_.quitting;
                                             });
      if (!waited) return stopped_by(waited.error());
      if (!held->is(DaemonStatus::Kind::Starting) || state_.quitting) return true;
    }
    auto restart_guard = state_.restart_lock.try_lock();
    if (!restart_guard) return stopped_by(restart_guard.error());
    if (!restart_guard->has_value()) return true;  // a restart is in progress; its own wait applies
    {
      // The service may have become ready between the time-out and getting restart_lock; without
      // this second look a working service would be stopped.
      auto again = state_.status.lock();
      if (!again) return stopped_by(again.error());
      if (!(*again)->is(DaemonStatus::Kind::Starting)) return true;
    }
    logging::log(Level::Error, "daemon", kNotStartedInTime);
    Status stopped = set_daemon_status(app_, DaemonStatus::restarting());
    if (stopped) stopped = stop_daemon_for_restart(state_, timings_);
    if (!stopped) logging::log(Level::Error, "daemon", "Could not stop unresponsive daemon: " + stopped.error());
    // Set even if the stop failed, so the status does not stay at restarting. The next pass then
    // finds Stopped and goes on to recover.
    if (auto set = set_daemon_status(app_, DaemonStatus::stopped(kNotStartedInTime)); !set)
      logging::log(Level::Error, "daemon", "Could not report startup failure: " + set.error());
    return true;
  }

  // Makes at most one attempt per call. Every outcome but a lock error returns true, so the next
  // pass decides afresh from the current status.
  bool recover(StatusGuard guard, std::uint64_t snapshot) {
    // With three delays and no attempts in the window, this gives attempt 1 after the first delay;
    // with two it gives attempt 3 after the third, and with three it is exhausted.
    const RecoveryPolicy::Decision next = policy_.on_stopped(Clock::now());
    if (next.exhausted) return wait_exhausted(std::move(guard));

    const Millis delay = next.delay;
    // Whole seconds, cut off: a delay of 2500 ms is logged as 2, while the event carries the exact
    // milliseconds.
    logging::log(Level::Warn, "daemon",
                 "Automatic recovery attempt " + std::to_string(next.attempt) + " in " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " seconds.");
    {
      // Emitted without the status lock, as every event; the wait below checks the status afresh.
      StatusGuard released = std::move(guard);
    }
    announce_attempt(next.attempt, delay);
    {
      auto held_lock = state_.status.lock();
      if (!held_lock) return stopped_by(held_lock.error());
      StatusGuard held = std::move(*held_lock);
      bool interrupted = false;
      // Here the time-out is the normal way on: the attempt starts only if the whole delay passes
      // undisturbed.
      auto waited = state_.status.wait_until(held, state_.status_changed, Clock::now() + delay,
                                             [&](const DaemonStatus& s) {
                                               // The manual count is compared as well as the
                                               // status, because a manual restart that failed may
                                               // have left the service Stopped again.
                                               interrupted = !s.is(DaemonStatus::Kind::Stopped) ||
                                                             state_.manual_restarts != snapshot || state_.quitting;
                                               return interrupted;
                                             });
      if (!waited) return stopped_by(waited.error());
      if (interrupted || state_.quitting) return true;
    }
    // Counted before the restart, so failed attempts use up the limit too. The status lock is
    // already released, as restart_daemon takes it itself.
    policy_.attempt_begun(Clock::now());
    auto restarted = restart_daemon(app_);
    if (restarted) return true;

    const std::string& message = restarted.error();
    logging::log(Level::Error, "daemon", "Automatic recovery failed: " + message);
    bool running;
    {
      auto status = state_.status.lock();
      if (!status) return stopped_by(status.error());
      running = (*status)->is(DaemonStatus::Kind::Running);
    }
    // A restart that ends Running has already told the Editor through daemon-restarted.
    if (!running) report("Automatic daemon recovery failed: " + message);
    return true;
  }

  bool wait_exhausted(StatusGuard guard) {
    logging::log(Level::Error, "daemon", "Automatic recovery exhausted; restart the daemon manually.");
    {
      // Events are emitted without holding the status lock: the page side may need it to answer.
      StatusGuard released = std::move(guard);
    }
    report("Automatic daemon recovery failed. Restart the daemon manually.");
    auto held = state_.status.lock();
    if (!held) return stopped_by(held.error());
    const std::uint64_t snapshot = state_.manual_restarts;
    // Recovery rests here until the status leaves Stopped, the user restarts or the application
    // quits. Poisoning is part of the condition because this raw wait would not report it, and the
    // thread would sleep on.
    state_.status_changed.wait(held->raw(), [&] {
      return state_.status.is_poisoned() || !(*held)->is(DaemonStatus::Kind::Stopped) ||
             state_.manual_restarts != snapshot || state_.quitting;
    });
    if (state_.status.is_poisoned()) return stopped_by(kPoisonedLock);
    // Whatever ended the wait, the next stop begins again at attempt 1 with the shortest history.
    policy_.start_afresh();
    return true;
  }

  // Lets the page say when the service comes back instead of leaving the user to guess.
  void announce_attempt(std::size_t attempt, Millis delay) {
    const host::Json payload = {{"attempt", attempt}, {"delayMs", delay.count()}};
    if (auto emitted = app_.emit("daemon-recovery-scheduled", payload); !emitted)
      logging::log(Level::Error, "daemon", "Could not report recovery attempt: " + emitted.error());
  }

  void report(const std::string& message) {
    if (auto emitted = app_.emit("daemon-error", message); !emitted)
      logging::log(Level::Error, "daemon", "Could not report recovery failure: " + emitted.error());
  }

  AppHandle app_;
  // Used by a detached thread until its loop ends, so the state must live at least that long.
  DaemonState& state_;
  const Timings timings_;
  // The manual_restarts value that policy_ already reflects; pass compares it with the current
  // one.
  std::uint64_t seen_manual_;
  RecoveryPolicy policy_;
};

}  // namespace

Status supervise_daemon(const AppHandle& app) {
  try {
    // The thread owns its Supervisor and a copy of `app`, so the caller may return at once.
    // Nothing joins it: it ends when a pass sees quitting or a lock error. Failing to create the
    // thread throws, which becomes a Status here.
    std::thread([app] { Supervisor(app).run(); }).detach();
  } catch (const std::exception& e) {
    return fail(std::string("Could not start the supervision thread: ") + e.what());
  }
  return success();
}

}  // namespace orvanta::service
