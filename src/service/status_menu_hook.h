#pragma once
// The status menu is rebuilt through this one call after anything it shows may have changed. The
// menu-bar icon registers the rebuild; without an icon the call does nothing.
#include <functional>

#include "host/host.h"

namespace orvanta::service {

struct StatusMenuHook {
  std::function<void(const host::AppHandle&)> refresh;
};

// Must be called without holding `status` or `atem`: the rebuild takes both.
void report_tray_error(const host::AppHandle& app);

}  // namespace orvanta::service
