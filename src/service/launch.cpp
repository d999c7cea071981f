// Launching one service process and following its status until it is usable.
#include <chrono>
#include <string>
#include <utility>

#include "common/own_executable.h"
#include "logging/log.h"
#include "service/daemon_state.h"
#include "service/event_task.h"
#include "service/port_probe.h"
#include "service/status_menu_hook.h"
#include "util/paths.h"

namespace orvanta::service {

using logging::Level;

namespace {

Result<std::filesystem::path> service_dir(const DaemonState& state) {
  if (state.executable_dir_override) return *state.executable_dir_override;
  auto self = own_executable();
  if (!self) return fail(self.error());
  return self->parent_path();
}

// The port comes from state.port, which the probe and base_url also use, so a changed port reaches
// all three. The assignment replaces any extra_env the prepared command already had.
host::Command service_command(host::Command command, const DaemonState& state, bool clear_host) {
  command.extra_env = {
      {"ORVANTA_DATA_DIR", (state.data_dir / "presets").string()},
      {"ORVANTA_SETTINGS_PATH", (state.data_dir / "settings.json").string()},
      {"ORVANTA_PORT", std::to_string(state.port)},
      {"ORVANTA_EXIT_ON_STDIN_CLOSE", "1"},
  };
  if (clear_host) command.extra_env.emplace_back("ORVANTA_HOST", "");
  return command;
}

}  // namespace

Status start_daemon(const AppHandle& app, bool clear_host) {
  DaemonState& state = daemon_state(app);
  if (state.quitting) return fail("Orvanta is quitting.");
  // Probed before spawning, so a taken port is reported while there is no new process to deal
  // with.
  if (auto probed = probe_service_port(state.port); !probed) return probed;

  auto dir = service_dir(state);
  if (!dir) return fail(dir.error());
  auto prepared = host::prepare_command(*dir / kServiceExecutable);
  if (!prepared) return fail(prepared.error());

  auto spawned = host::spawn_process(service_command(std::move(*prepared), state, clear_host));
  if (!spawned) return fail("Could not start Orvanta's background service: " + spawned.error());
  logging::log(Level::Info, "daemon", "Started background service (pid " + std::to_string(spawned->handle->pid()) + ").");
  // Raised before the status changes, so a late end of the previous process no longer matches
  // state.generation and cannot mark the new one stopped. The first launch gets 1, above the
  // initial exited_generation of 0.
  const std::uint64_t generation = ++state.generation;

  // Every process that was started gets its event task, even when a step below fails: otherwise its
  // end would never be recorded and a later stop would wait in vain for it.
  std::unique_ptr<host::ChildProcess> previous;
  {
    auto guard = state.child.lock();
    if (!guard) {
      // Dropping the new handle closes the new process's stdin, so it ends by itself.
      start_event_task(app, std::move(spawned->events), generation);
      return fail(guard.error());
    }
    previous = std::exchange(**guard, std::move(spawned->handle));
  }
  // Destroyed after the child lock is released, so cleaning up the old handle does not hold up
  // other users of that lock.
  previous.reset();

  // Starting must be set before the event task runs: the ready marker is accepted only in that
  // state, so a fast service could otherwise announce itself during Restarting and be ignored.
  Status set = set_daemon_status(app, DaemonStatus::starting());
  start_event_task(app, std::move(spawned->events), generation);
  return set;
}

Status set_daemon_status(const AppHandle& app, DaemonStatus status) {
  DaemonState& state = daemon_state(app);
  // Logged before locking, so the reason is passed to the log even when the status lock fails.
  if (status.is(DaemonStatus::Kind::Stopped)) logging::log(Level::Error, "daemon", status.message);
  {
    auto guard = state.status.lock();
    if (!guard) return fail(guard.error());
    **guard = std::move(status);
  }
  state.status_changed.notify_all();
  report_tray_error(app);
  return success();
}

Status wait_for_daemon(const AppHandle& app) {
  DaemonState& state = daemon_state(app);
  auto guard = state.status.lock();
  if (!guard) return fail(guard.error());
  const auto deadline = std::chrono::steady_clock::now() + app.timings().readiness_wait;
  auto waited = state.status.wait_until(*guard, state.status_changed, deadline, [&](const DaemonStatus& s) {
    return !s.is_launching() || state.quitting;
  });
  if (!waited) return waited;
  // Checked before the status, because quitting ends the wait whatever the status is.
  if (state.quitting) return fail("Orvanta is quitting.");
  const DaemonStatus& status = **guard;
  // Quitting was ruled out above, so a status that is still launching means the time ran out.
  if (status.is_launching()) return fail("Orvanta's background service did not start in time. Restart Orvanta.");
  if (status.is_running()) return success();
  return fail(status.message);
}

}  // namespace orvanta::service
