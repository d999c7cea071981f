#pragma once
#include "host/host.h"

namespace orvanta::service {

// The status menu's "Restart Daemon": tells the supervisor the user took over, then restarts on the
// blocking pool; a failure is shown in a non-blocking error dialog titled "Orvanta".
void request_manual_restart(const host::AppHandle& app);

}  // namespace orvanta::service
