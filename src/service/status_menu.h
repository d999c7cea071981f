#pragma once
// The menu-bar icon's status menu: two lines telling the switcher's and the service's state, then
// "Open Orvanta", "Restart Daemon" and "Quit Orvanta". Rebuilt from scratch on every refresh.
#include <string>

#include "host/host.h"
#include "service/atem_status.h"
#include "service/daemon_status.h"
#include "common/result.h"

namespace orvanta::service {

using host::AppHandle;

// The stored glyph: 36 × 36 RGBA, used as a template (mask) image.
inline constexpr const char* kTrayIconImage = ":/resources/tray-icon.png";
inline constexpr const char* kTrayTooltip = "Orvanta";

// The switcher line: "ATEM: Reconnecting", "ATEM: Unavailable", "ATEM: Connecting",
// "ATEM: Connected ({product})", "ATEM: Connected" or "ATEM: Disconnected".
std::string atem_status_label(bool reconnecting, const DaemonStatus& status, const AtemObservation& atem);

// "Restart Daemon" is offered only when a restart can begin now.
bool restart_enabled(const DaemonStatus& status, bool restarting);

// Takes `status`, then `atem`; a poisoned lock fails with its text.
Result<host::Menu> tray_menu(const AppHandle& app);

// The menu, the stored image, then the icon; each failure with its own text.
Status create_tray(const AppHandle& app);

// Replaces the menu of the existing icon; with no icon it does nothing. Any thread may call it (the
// menu work is handed to the main thread and waited for) provided it holds neither `status` nor
// `atem`. A failure keeps the old menu and writes "Could not update the menu bar: …" to standard error.
void refresh_status_menu(const AppHandle& app);

}  // namespace orvanta::service
