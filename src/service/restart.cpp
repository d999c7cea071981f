// Restarting the service while keeping the user's switcher connection.
#include <iostream>
#include <optional>
#include <string>

#include "logging/log.h"
#include "service/connection_status.h"
#include "service/daemon_state.h"
#include "service/status_menu_hook.h"

namespace orvanta::service {

using logging::Level;

namespace {

// The switcher status before the restart, or the reason not to restart at all.
Result<std::optional<AtemStatus>> previous_switcher(DaemonState& state) {
  // A copy, so the lock is released before the HTTP request below and before `atem` is locked.
  DaemonStatus status;
  {
    auto guard = state.status.lock();
    if (!guard) return fail(guard.error());
    status = **guard;
  }
  if (status.is_launching()) return fail("The daemon is already starting or restarting.");
  if (status.is(DaemonStatus::Kind::DevelopmentServer))
    return fail("The development daemon is managed separately and cannot be restarted here.");

  // The live answer is preferred because last_status may be out of date; a failed request falls
  // through to the last observed status.
  if (status.is(DaemonStatus::Kind::Running)) {
    auto current = get_atem_status(*state.service_client, state.base_url());
    if (current) return std::optional<AtemStatus>(*current);
    std::cerr << "Could not read the current ATEM status before restart: " << current.error() << std::endl;
  }
  auto atem = state.atem.lock();
  if (!atem) return fail(atem.error());
  std::optional<AtemStatus> last = (*atem)->last_status;
  // While the service runs, an unknown switcher state refuses the restart, since a connection
  // could be lost with no host to restore. A stopped service with no observation passes as nullopt
  // and restarts without reconnecting.
  if (status.is(DaemonStatus::Kind::Running) && !last)
    return fail("Cannot restart: the current ATEM connection is unknown.");
  return last;
}

// Runs the steps in order and returns the first failure, leaving the status as that step left it;
// settle_failure tidies up. The switcher is reconnected last because that request needs a service
// that already answers.
Status restart_steps(const AppHandle& app, DaemonState& state, const std::optional<std::string>& host) {
  if (auto s = set_daemon_status(app, DaemonStatus::restarting()); !s) return s;
  if (auto s = stop_daemon_for_restart(state, app.timings()); !s) return s;
  if (auto s = start_daemon(app, /*clear_host=*/true); !s) return s;
  if (auto s = wait_for_daemon(app); !s) return s;
  if (host) return reconnect_atem(*state.service_client, state.base_url(), *host);
  return success();
}

// Leaves a failed restart Stopped with its message; a failure here replaces that message.
Status settle_failure(const AppHandle& app, DaemonState& state, const std::string& message) {
  bool launching;
  {
    auto guard = state.status.lock();
    if (!guard) return fail(guard.error());
    launching = (*guard)->is_launching();
  }
  // A failure after the launch phase, such as a failed reconnect to a service already Running,
  // leaves the service and its status alone and only passes the message on.
  if (!launching) return fail(message);
  if (auto s = set_daemon_status(app, DaemonStatus::restarting()); !s) return s;
  if (auto stopped = stop_daemon_for_restart(state, app.timings()); !stopped)
    logging::log(Level::Error, "daemon", "Could not stop failed daemon: " + stopped.error());
  if (auto s = set_daemon_status(app, DaemonStatus::stopped(message)); !s) return s;
  return fail(message);
}

// The caller must hold restart_lock, as restart_daemon does: the two flags below are plainly set
// and cleared, so overlapping restarts would clear each other's.
Status locked_restart(const AppHandle& app, DaemonState& state) {
  auto previous = previous_switcher(state);
  if (!previous) return fail(previous.error());
  auto host = reconnect_host(*previous);
  if (!host) return fail(host.error());

  logging::log(Level::Info, "daemon",
               std::string("Restart requested; reconnecting ATEM: ") + (*host ? "true" : "false") + ".");
  // Set only after the last refusal above, so a refused restart never touches the flags. They are
  // cleared before the closing menu rebuild, which would otherwise show "Reconnecting" and a
  // disabled restart item.
  state.restarting = true;
  if (*host) state.reconnecting = true;
  Status outcome = restart_steps(app, state, *host);
  state.reconnecting = false;
  state.restarting = false;

  if (!outcome) {
    const std::string message = outcome.error();
    // settle_failure may replace the outcome with its own error; the log below keeps the original
    // message.
    outcome = settle_failure(app, state, message);
    logging::log(Level::Error, "daemon", "Restart failed: " + message);
  }

  bool running;
  {
    // Read in a scope of its own because report_tray_error takes `status` and must find it free.
    auto guard = state.status.lock();
    if (!guard) return fail(guard.error());
    running = (*guard)->is(DaemonStatus::Kind::Running);
  }
  if (running) {
    observe_atem(app, get_atem_status(*state.service_client, state.base_url()));
    report_tray_error(app);
    // Null means full success; a text means the service is running but a step failed, for example
    // the switcher reconnect.
    const host::Json payload = outcome ? host::Json(nullptr) : host::Json(outcome.error());
    if (auto emitted = app.emit("daemon-restarted", payload); !emitted)
      logging::log(Level::Error, "daemon", "Could not report daemon restart: " + emitted.error());
  } else {
    report_tray_error(app);
  }
  return outcome;
}

}  // namespace

Status restart_daemon(const AppHandle& app) {
  DaemonState& state = daemon_state(app);
  // A second restart is refused at once instead of queued, so two quick requests never restart the
  // service twice in a row.
  auto guard = state.restart_lock.try_lock();
  if (!guard) return fail("Cannot restart the daemon: " + guard.error());
  if (!guard->has_value()) return fail(std::string("Cannot restart the daemon: ") + kWouldBlock);
  return locked_restart(app, state);
}

}  // namespace orvanta::service
