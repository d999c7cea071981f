#include "app/commands.h"
#include "service/daemon_state.h"
#include "service/manual_restart.h"

namespace orvanta::app {

void register_service_commands(Dispatcher& dispatcher) {
  // The dispatcher already runs this asynchronous command on the blocking pool, so the wait of up to
  // the readiness time blocks neither the UI thread nor the task workers.
  (void)dispatcher.add("check_daemon", [](const AppHandle& app, const Json&) -> CommandResult {
    if (auto ready = service::wait_for_daemon(app); !ready) return fail(ready.error());
    return Json(nullptr);
  });
  // The page's "Restart service" once recovery gave up: the same manual restart as the tray's, which
  // runs on the blocking pool and tells its outcome through daemon-restarted or its error dialog.
  (void)dispatcher.add("restart_daemon", [](const AppHandle& app, const Json&) -> CommandResult {
    service::request_manual_restart(app);
    return Json(nullptr);
  });
}

}  // namespace orvanta::app
