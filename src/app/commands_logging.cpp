/*
 * Answers open_logs_folder by handing the application data folder, taken from the service's shared
 * state, to the opener.
 */
#include "app/commands.h"
#include "logging/logs_folder.h"
#include "service/daemon_state.h"

namespace orvanta::app {

void register_logging_commands(Dispatcher& dispatcher) {
  (void)dispatcher.add("open_logs_folder", [](const AppHandle& app, const Json&) -> CommandResult {
    auto state = app.state<service::DaemonState>();
    // Start-up registers this state only once the data folder is known, so without it there is no
    // path to open.
    if (!state) return fail("Could not open logs folder: the application data folder is not known yet");
    if (auto opened = logging::open_logs_folder(app.host().opener(), state->data_dir); !opened)
      return fail(opened.error());
    return Json(nullptr);
  });
}

}  // namespace orvanta::app
