#include "app/startup.h"

#include <cstdio>

#include "app/app_menu.h"
#include "app/window_lifecycle.h"
#include "common/app_data_dir.h"
#include "documents/hooks.h"
#include "documents/startup.h"
#include "documents/state.h"
#include "logging/log.h"
#include "service/daemon_state.h"
#include "service/status_menu.h"
#include "service/status_menu_hook.h"
#include "util/paths.h"

namespace orvanta::app {

namespace fs = std::filesystem;
using logging::Level;

void register_menu_hooks(const AppHandle& app) {
  app.manage(std::make_shared<documents::RecentMenuHook>(documents::RecentMenuHook{install_app_menu}));
  app.manage(std::make_shared<documents::MenuBarIconHook>(documents::MenuBarIconHook{
      service::create_tray, [](const AppHandle& handle) { (void)handle.host().tray().remove(host::kTrayIcon); }}));
  app.manage(std::make_shared<service::StatusMenuHook>(service::StatusMenuHook{service::refresh_status_menu}));
}

namespace {

Status install_menus(const AppHandle& app) {
  std::vector<std::string> recent;
  if (auto state = app.state<documents::RecentFilesState>()) {
    auto files = state->files.lock();
    if (!files) return fail(files.error());
    recent = **files;
  }
  if (auto installed = install_app_menu(app, recent); !installed) return installed;
  app.host().on_menu_event([app](const std::string& id) { handle_menu_event(app, id); });
  return success();
}

}  // namespace

Status run_startup(const AppHandle& app, const std::map<std::string, std::string>& env) {
  // 1-2. The application data directory and its missing parents.
  auto data_dir = app_data_dir(lookup_in(env));
  if (!data_dir) return fail(data_dir.error());
  if (auto made = ensure_directory(*data_dir); !made) return made;

  // 3-4. Logging, then the first line.
  if (auto logged = logging::initialize(app, *data_dir / "logs"); !logged) return logged;
  logging::log(Level::Info, "host", std::string(kAppName) + " " + kAppVersion + " starting.");

  // 5-6. The Shell's HTTP client and the service record.
  auto client = service::ServiceClient::create(app.timings().request_timeout);
  if (!client) return fail(client.error());
  app.manage(std::make_shared<service::DaemonState>(*data_dir, *client));

  // 7-11. Preferences, the menu-bar icon when it is on, then the recent list. The hooks come first, so
  // that the icon created here and the commands later find them.
  register_menu_hooks(app);
  if (auto loaded = documents::load_startup_state(app, *data_dir, service::create_tray); !loaded) return loaded;

  // 12-13. The application menu from the recent list, then the handler of every menu.
  if (auto menus = install_menus(app); !menus) return menus;

  // 14-15. The main window and its close-request handler.
  if (auto handled = install_close_handler(app); !handled) return handled;

  // 16. A failed launch is not a failed start-up: the service is only marked stopped.
  if (auto started = service::start_daemon(app, false); !started) {
    if (auto marked = service::set_daemon_status(app, service::DaemonStatus::stopped(started.error())); !marked)
      return marked;
  }

  // 17. The connection-status and supervision threads.
  if (auto polling = service::poll_atem_status(app); !polling) return polling;
  if (auto supervising = service::supervise_daemon(app); !supervising) return supervising;
  return success();
}

Status show_editor(const AppHandle& app) {
  host::Window* window = app.window(host::kMainWindow);
  if (!window) return fail("Main window is not available");
  if (auto s = window->show(); !s) return s;
  if (auto s = window->unminimize(); !s) return s;
  return window->set_focus();
}

host::AppEventHandlers make_app_event_handlers(const AppHandle& app) {
  host::AppEventHandlers handlers;
  handlers.reopen = [app] {
    host::Window* window = app.window(host::kMainWindow);
    if (window && window->is_visible()) return;
    if (auto shown = show_editor(app); !shown)
      std::fprintf(stderr, "Could not reopen the editor: %s\n", shown.error().c_str());
  };
  handlers.exit_requested = [app](int code) {
    auto state = app.state<service::DaemonState>();
    // Before start-up registered the service record there is no service to stop.
    if (!state || state->exit_allowed) return true;
    service::request_exit_step(app, code);
    return false;
  };
  handlers.exiting = [app] {
    if (app.state<service::DaemonState>()) service::final_exit_step(app);
  };
  return handlers;
}

}  // namespace orvanta::app
