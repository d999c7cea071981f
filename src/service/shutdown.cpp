// The service side of the exit hold-back: the application may end only after the service was stopped.
#include <exception>
#include <string>
#include <thread>

#include "logging/log.h"
#include "service/daemon_state.h"

namespace orvanta::service {

using logging::Level;

namespace {

void shut_down(const AppHandle& app, int code) {
  DaemonState& state = daemon_state(app);
  logging::log(Level::Info, "host", "Orvanta stopping.");
  {
    // Waits for a running restart or start-up watch, so the process it leaves behind is the one stopped.
    auto restart_guard = state.restart_lock.lock();
    if (!restart_guard) {
      logging::log(Level::Error, "daemon", "Could not synchronize shutdown: " + restart_guard.error());
    } else if (auto stopped = stop_daemon_for_restart(state, app.timings()); !stopped) {
      logging::log(Level::Error, "daemon", "Could not stop background service: " + stopped.error());
    }
  }
  state.exit_allowed = true;
  app.request_exit(code);
}

}  // namespace

void request_exit_step(const AppHandle& app, int code) {
  if (!daemon_state(app).begin_quitting()) return;
  try {
    std::thread([app, code] { shut_down(app, code); }).detach();
  } catch (const std::exception& e) {
    // Without a thread the exit would be held back for ever; stopping here blocks the caller instead.
    logging::log(Level::Error, "host", std::string("Could not start the shutdown thread: ") + e.what());
    shut_down(app, code);
  }
}

void final_exit_step(const AppHandle& app) {
  DaemonState& state = daemon_state(app);
  state.begin_quitting();
  if (state.exit_allowed) return;
  std::unique_ptr<host::ChildProcess> handle;
  {
    auto guard = state.child.try_lock();
    if (!guard) {
      logging::log(Level::Error, "daemon", "Could not access background service during exit: " + guard.error());
      return;
    }
    if (!guard->has_value()) {
      logging::log(Level::Error, "daemon", std::string("Could not access background service during exit: ") + kWouldBlock);
      return;
    }
    handle = std::move(***guard);
  }
  if (!handle) return;
  if (auto killed = handle->kill(); !killed)
    logging::log(Level::Error, "daemon", "Could not stop background service: " + killed.error());
  // Releasing the handle closes the service's stdin, which ends it even if the kill failed.
}

}  // namespace orvanta::service
