/*
 * Runs the registered menu rebuild, or nothing when none is set.
 */
#include "service/status_menu_hook.h"

namespace orvanta::service {

void report_tray_error(const host::AppHandle& app) {
  auto hook = app.state<StatusMenuHook>();
  if (hook && hook->refresh) hook->refresh(app);
}

}  // namespace orvanta::service
