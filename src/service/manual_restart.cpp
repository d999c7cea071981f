#include "service/manual_restart.h"

#include "logging/log.h"
#include "service/daemon_state.h"

namespace orvanta::service {

void request_manual_restart(const host::AppHandle& app) {
  DaemonState& state = daemon_state(app);
  {
    // Incremented under the status lock so the supervisor, which reads it there, cannot miss the wake-up.
    auto guard = state.status.lock();
    if (!guard) {
      logging::log(logging::Level::Error, "daemon", "Cannot request manual restart: " + guard.error());
      return;
    }
    ++state.manual_restarts;
    state.status_changed.notify_all();
  }
  app.spawn_blocking([app] {
    if (auto restarted = restart_daemon(app); !restarted)
      app.host().dialogs().message("Orvanta", restarted.error(), host::MessageLevel::Error);
  });
}

}  // namespace orvanta::service
