#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "host/host.h"
#include "common/result.h"

namespace orvanta::app {

using host::AppHandle;

inline constexpr const char* kAppName = "Orvanta";
inline constexpr const char* kAppVersion = ORVANTA_VERSION;

// The set-up step: runs once on the main thread after the main window exists and before the event loop
// delivers anything. A failure ends start-up with the step's message. `env` is the process environment.
Status run_startup(const AppHandle& app, const std::map<std::string, std::string>& env);

// The seams through which documents and service reach the menus: the recent list rebuilds the
// application menu, the preference turns the icon on and off, and every status change refreshes the
// status menu. Registered before the preferences are read; a hook already registered stays.
void register_menu_hooks(const AppHandle& app);

// Application-level events (reopen, exit requested, exit) turned into the Shell's behaviour.
host::AppEventHandlers make_app_event_handlers(const AppHandle& app);

// Brings the main window to the front: show, un-minimise, focus; the first failure stops.
Status show_editor(const AppHandle& app);

}  // namespace orvanta::app
