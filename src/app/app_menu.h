#pragma once
// The application menu: Orvanta, File (with Open Recent), Edit and View, and the one handler that
// receives the events of every menu, the status menu included.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "common/result.h"

namespace orvanta::app {

using host::AppHandle;

inline constexpr const char* kOpenRecentPrefix = "file_open_recent_";

// The whole menu from the recent list (most recent first). Each recent entry is enabled only when it
// names an existing regular file now; the states are not refreshed later.
Result<host::Menu> build_menu(const AppHandle& app, const std::vector<std::string>& recent);

// build_menu, then installs the result in place of the previous menu; fails with the framework's text.
Status install_app_menu(const AppHandle& app, const std::vector<std::string>& recent);

// Runs on the main thread for every chosen menu item; never fails (its failures go to standard error,
// the log or a message box).
void handle_menu_event(const AppHandle& app, const std::string& id);

// The position named by "file_open_recent_{n}": decimal digits with an optional "+"; anything else,
// or a number too large to read, is no position.
std::optional<std::size_t> open_recent_position(const std::string& id);

}  // namespace orvanta::app
