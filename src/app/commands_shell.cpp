/*
 * Registers the commands about the application itself: its version, the window title and the
 * Editor's approval to close or quit. Commands with nothing to return answer a JSON null, and a
 * failure carries the text of the step that failed.
 */
#include "app/commands.h"
#include "app/startup.h"
#include "app/window_lifecycle.h"

namespace orvanta::app {

void register_shell_commands(Dispatcher& dispatcher) {
  (void)dispatcher.add("get_app_version", [](const AppHandle&, const Json&) -> CommandResult {
    return Json(kAppVersion);
  });
  (void)dispatcher.add("approve_close", [](const AppHandle& app, const Json&) -> CommandResult {
    if (auto approved = approve_close(app); !approved) return fail(approved.error());
    return Json(nullptr);
  });
  // The exit request is queued, so the Editor gets its answer before the shutdown begins.
  (void)dispatcher.add("set_show_title", [](const AppHandle& app, const Json& args) -> CommandResult {
    if (auto shown = show_title(app, args.at("name").get<std::string>(), args.at("unsaved").get<bool>()); !shown)
      return fail(shown.error());
    return Json(nullptr);
  });
  (void)dispatcher.add("approve_quit", [](const AppHandle& app, const Json&) -> CommandResult {
    // The exit_requested handler may refuse this first request and start the service's exit step
    // instead.
    app.request_exit(0);
    return Json(nullptr);
  });
}

}  // namespace orvanta::app
