#pragma once
// Closing and quitting ask the Editor first: a close request of "main" becomes `native-close-requested`
// and passes only after `approve_close`; Quit becomes `native-quit-requested`, answered by
// `approve_quit`. Everything here runs on the main thread.
#include <string>

#include "host/host.h"
#include "common/result.h"

namespace orvanta::app {

using host::AppHandle;

// Installs the close-request handler on "main"; fails with "Main window is not available".
Status install_close_handler(const AppHandle& app);

// The Editor approved a close: hide while the menu-bar icon can be seen (the application stays in the
// menu bar), otherwise let exactly one close request through.
Status approve_close(const AppHandle& app);

// Quit from the application menu or the status menu: bring the window forward, then ask the Editor.
void request_quit(const AppHandle& app);

// Hiding is safe only when the user can see the icon to come back through: a created icon with no
// tray area to show it would leave the application running with no window and no way back.
bool menu_bar_icon_visible(const AppHandle& app);

// "Orvanta" with no show; "NAME — Orvanta" once a show is open or saved.
std::string window_title(const std::string& show_name);

// The window's title follows the show: its name, and the platform's mark while it has unsaved changes.
// Fails with "Main window is not available".
Status show_title(const AppHandle& app, const std::string& show_name, bool unsaved);

}  // namespace orvanta::app
