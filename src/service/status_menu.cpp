/*
 * Builds the menu-bar menu from the shared service state and puts it on the icon. tray_menu turns
 * the state into two label lines and the enabled flag of the restart item. create_tray uses it for
 * the first menu, and refresh_status_menu repeats it on the main thread for each later change.
 */
#include "service/status_menu.h"

#include <cstdio>

#include "service/daemon_state.h"

namespace orvanta::service {

using host::Menu;
using host::MenuItem;

namespace {

MenuItem entry(std::string id, std::string label, bool enabled) {
  return MenuItem{std::move(id), std::move(label), "", enabled, host::MenuRole::None, {}};
}

}  // namespace

// The order of the checks decides: a reconnect under way hides everything else, and an old
// last_status counts only while the service runs and the switcher query is reachable. Mode
// "connected" with any other connection value ends as "Disconnected".
std::string atem_status_label(bool reconnecting, const DaemonStatus& status, const AtemObservation& atem) {
  if (reconnecting) return "ATEM: Reconnecting";
  if (!status.is_running() || !atem.reachable || !atem.last_status) return "ATEM: Unavailable";
  const AtemStatus& last = *atem.last_status;
  if (last.mode == "connected" && last.connection == "connecting") return "ATEM: Connecting";
  if (last.mode == "connected" && last.connection == "connected") {
    if (last.product_identifier && !last.product_identifier->empty())
      return "ATEM: Connected (" + *last.product_identifier + ")";
    return "ATEM: Connected";
  }
  return "ATEM: Disconnected";
}

// Launching states and the development server are left out, in line with the refusals in
// previous_switcher.
bool restart_enabled(const DaemonStatus& status, bool restarting) {
  return (status.is(DaemonStatus::Kind::Running) || status.is(DaemonStatus::Kind::Stopped)) && !restarting;
}

Result<Menu> tray_menu(const AppHandle& app) {
  DaemonState& state = daemon_state(app);
  std::string daemon_line;
  std::string atem_line;
  bool can_restart = false;
  {
    // Held until the switcher line is made, so both lines and the restart flag describe the same
    // service status. The results are copied out, and the menu is built after both locks are
    // released.
    auto status = state.status.lock();
    if (!status) return fail(status.error());
    daemon_line = daemon_status_label(**status);
    can_restart = restart_enabled(**status, state.restarting);
    auto atem = state.atem.lock();
    if (!atem) return fail(atem.error());
    atem_line = atem_status_label(state.reconnecting, **status, **atem);
  }
  Menu menu;
  menu.items = {
      entry("tray_atem_status", atem_line, false),
      entry("tray_daemon_status", daemon_line, false),
      MenuItem::separator(),
      entry("tray_open", "Open Orvanta", true),
      entry("tray_restart", "Restart Daemon", can_restart),
      MenuItem::separator(),
      entry("tray_quit", "Quit Orvanta", true),
  };
  return menu;
}

Status create_tray(const AppHandle& app) {
  // Menu and image come first, so a failure in either leaves no half-made icon.
  auto menu = tray_menu(app);
  if (!menu) return fail(menu.error());
  host::Tray& tray = app.host().tray();
  auto image = tray.load_image(kTrayIconImage);
  if (!image) return fail("Could not load menu bar icon: " + image.error());
  if (auto created = tray.create(host::kTrayIcon, *image, true, kTrayTooltip, *menu); !created)
    return fail("Could not create menu bar icon: " + created.error());
  return success();
}

void refresh_status_menu(const AppHandle& app) {
  // The icon check runs inside the main-thread task too, so it is made right before the menu is
  // replaced.
  app.run_on_main_thread_and_wait([app] {
    host::Tray& tray = app.host().tray();
    if (!tray.exists(host::kTrayIcon)) return;
    Status updated = success();
    if (auto menu = tray_menu(app); !menu) updated = fail(menu.error());
    else updated = tray.set_menu(host::kTrayIcon, *menu);
    if (!updated) std::fprintf(stderr, "Could not update the menu bar: %s\n", updated.error().c_str());
  });
}

}  // namespace orvanta::service
