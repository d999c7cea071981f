/*
 * Builds the login item for the running platform: a launch agent on macOS, an XDG autostart entry
 * elsewhere, with the environment captured at creation.
 */
#include "common/own_executable.h"
#include "host/login_items.h"
#include "util/paths.h"

namespace orvanta::host {

Result<std::unique_ptr<LoginItems>> make_platform_login_items() {
  auto program = own_executable();
  if (!program) return fail(program.error());
  LoginItemConfig config{"Orvanta", *program, {}, current_environment()};
#ifdef __APPLE__
  return make_launch_agent_login_items(std::move(config));
#else
  return make_xdg_autostart_login_items(std::move(config));
#endif
}

}  // namespace orvanta::host
