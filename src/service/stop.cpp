// Stopping the current service process: ask through stdin, then kill. The end itself is learnt only
// from exited_generation, which the process's event task records.
#include <chrono>
#include <optional>
#include <string>

#include "logging/log.h"
#include "service/daemon_state.h"

namespace orvanta::service {

namespace {

constexpr const char* kStopRequest = "shutdown\n";

// For log and error texts: "Some(broken pipe)" for an error with that text, "None" without one.
std::string render(const std::optional<std::string>& error) {
  return error ? "Some(" + *error + ")" : "None";
}

// True once the process of generation `g` is known to have ended.
Result<bool> wait_for_exit(DaemonState& state, std::uint64_t g, Millis limit) {
  // Waits on the recorded generation, not on the process. For g = 3 a record of 3 or higher counts
  // as ended, and one made before the call returns at once. The value is compared again after the
  // wait because a time-out also gets there.
  auto guard = state.exited_generation.lock();
  if (!guard) return fail(guard.error());
  auto waited = state.exited_generation.wait_until(*guard, state.exit_recorded,
                                                   std::chrono::steady_clock::now() + limit,
                                                   [g](std::uint64_t exited) { return exited >= g; });
  if (!waited) return fail(waited.error());
  return **guard >= g;
}

}  // namespace

Status stop_daemon_for_restart(DaemonState& state, const Timings& timings) {
  const std::uint64_t g = state.generation.load();
  std::unique_ptr<host::ChildProcess> handle;
  {
    auto guard = state.child.lock();
    if (!guard) return fail(guard.error());
    // Taking the handle out makes this call its only owner; a later stop finds none and succeeds
    // at once. The handle is released on every return below.
    handle = std::move(**guard);
  }
  if (!handle) return success();

  {
    auto exited = state.exited_generation.lock();
    if (!exited) return fail(exited.error());
    if (**exited >= g) return success();
  }

  std::optional<std::string> write_error;
  // Not a failure by itself, as the process may already be ending. The wait goes on, and the error
  // is kept for the warning.
  if (auto written = handle->write(kStopRequest); !written) write_error = written.error();

  auto ended = wait_for_exit(state, g, timings.graceful_stop);
  if (!ended) return fail(ended.error());
  if (*ended) return success();

  logging::log(logging::Level::Warn, "daemon",
               "Graceful shutdown timed out (write error: " + render(write_error) + "); terminating daemon.");
  std::optional<std::string> kill_error;
  if (auto killed = handle->kill(); !killed) kill_error = killed.error();

  // A successful kill call is no proof of the end, so the record is awaited again. Equally, a
  // failed kill does not matter if the exit is recorded in time; only a missing record makes the
  // stop fail.
  ended = wait_for_exit(state, g, timings.after_kill_wait);
  if (!ended) return fail(ended.error());
  if (!*ended) return fail("The daemon did not stop in time: " + render(kill_error));
  return success();
}

}  // namespace orvanta::service
