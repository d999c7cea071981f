#pragma once
// The platform's login-item facility for this application: a per-user launch agent on macOS, an XDG
// autostart entry elsewhere. Implemented beside this header by the platform backends.
#include <memory>
#include <string>

#include "host/facilities.h"

namespace orvanta::host {

// `app_name` names the entry ("Orvanta"); the application is started with no extra arguments.
std::unique_ptr<LoginItems> make_platform_login_items(const std::string& app_name);

}  // namespace orvanta::host
